// The command protocol as the register and EEPROM functions use it: texts on
// the wire, the cache, echo and status evaluation, faults of the PIC.
#include "camera640_fixture.h"

#include "pic_line.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using kvsim::Pic640;
using kvtest::joined;

// Tests of the protocol itself, time-outs included: the camera is opened with
// the protocol's own reply waits.
class Protocol : public kvtest::Camera640 {
protected:
    void SetUp() override {
        // Held only across open(): the reply waits are taken at open, as ReplyWaitScale shows for
        // the scale, and the handle keeps them for the whole test.
        kvtest::RealReplyWaits real;
        open();
    }
};

TEST_F(Protocol, CommandTextsOnTheWire) {
    struct Case {
        const char *what;
        int (*call)(void *);
        std::vector<std::string> wire;
    };
    // The cases run in order on one handle and share its cache. The read of 0x0A asks the PIC
    // because the write before it left the slot unknown. The byte-4 write sends only W because
    // word 2, fetched for byte 5, is still cached.
    const Case cases[] = {
        {"sensor write", [](void *h) { return kvWriteReg(h, 0x0A, 0x1F4); }, {"P 05C 0A 01F4"}},
        {"settings write", [](void *h) { return kvWriteReg(h, 0x81, 0x12); }, {"S 01 12"}},
        {"sensor read, slot unknown", [](void *h) { return kvReadReg(h, 0x0A) == 0x1F4 ? 0 : -1; }, {"G 05C 0A"}},
        {"EEPROM byte 5", [](void *h) { return kvReadEeprom(h, 5) == 0x34 ? 0 : -1; }, {"E 02"}},
        {"EEPROM byte write 4", [](void *h) { return kvWriteEeprom(h, 4, 0xAB); }, {"W 02 AB34"}},
    };
    // Word 2 holds bytes 4 and 5, high byte first. So byte 5 reads 0x34, and writing 0xAB to byte
    // 4 gives the word 0xAB34.
    pic.setEepromWord(2, 0x1234);
    for (const auto &c : cases) {
        pic.clearLog();
        EXPECT_EQ(c.call(handle), 0) << c.what;
        EXPECT_EQ(log(), c.wire) << c.what << ": expected " << joined(c.wire) << ", got " << joined(log());
    }
    EXPECT_EQ(pic.sensorRegister(0x0A), 0x1F4);
    EXPECT_EQ(pic.settingsRegister(1), 0x12);
    EXPECT_EQ(pic.eepromWord(2), 0xAB34);
}

TEST_F(Protocol, EepromBytesMapOntoWordsHighByteFirst) {
    pic.setEepromWord(2, 0x1234);
    EXPECT_EQ(kvReadEeprom(handle, 5), 0x34);
    EXPECT_EQ(kvReadEeprom(handle, 4), 0x12);
    EXPECT_EQ(log(), std::vector<std::string>{"E 02"}) << "byte 4 is in the cached word: " << joined(log());

    pic.clearLog();
    EXPECT_EQ(kvWriteEeprom(handle, 4, 0xAB), 0);
    EXPECT_EQ(log(), std::vector<std::string>{"W 02 AB34"}) << joined(log());
    // 0x1CD keeps only its low byte 0xCD, so word 2 goes from 0xAB34 to 0xABCD.
    EXPECT_EQ(kvWriteEeprom(handle, 5, 0x1CD), 0) << "only the low 8 bits of the byte are written";
    EXPECT_EQ(pic.eepromWord(2), 0xABCD);
    // 256 lies past the byte addresses and is rejected.
    EXPECT_EQ(kvReadEeprom(handle, 256), KV_ERR_INVALID_VALUE);
}

TEST_F(Protocol, CacheSparesReadsUntilAWrite) {
    // The first read asks the PIC, and the second is answered from the cache.
    EXPECT_EQ(kvReadReg(handle, 0x2B), 8);
    EXPECT_EQ(kvReadReg(handle, 0x2B), 8);
    EXPECT_EQ(log(), std::vector<std::string>{"G 05C 2B"}) << joined(log());

    pic.clearLog();
    // A sensor write does not fill the cache, so the read after it asks the PIC again.
    EXPECT_EQ(kvWriteReg(handle, 0x2B, 12), 0);
    EXPECT_EQ(kvReadReg(handle, 0x2B), 12);
    EXPECT_EQ(log(), (std::vector<std::string>{"P 05C 2B 000C", "G 05C 2B"})) << joined(log());

    // An EEPROM word written is fetched again, a word read is not.
    pic.clearLog();
    // Byte 0x11 is the low byte of word 8. The write first reads word 8 (E 08) to keep its high
    // byte, then sends W 08 with the merged word. The read of 0x11 fetches word 8 again, and the
    // read of byte 0x10 is answered from that fetch, so exactly three entries appear.
    EXPECT_EQ(kvWriteEeprom(handle, 0x11, 0x55), 0);
    EXPECT_EQ(kvReadEeprom(handle, 0x11), 0x55);
    EXPECT_EQ(kvReadEeprom(handle, 0x10), pic.eepromWord(8) >> 8);
    char written[16];
    std::snprintf(written, sizeof written, "W 08 %04X", pic.eepromWord(8));
    EXPECT_EQ(pic.eepromWord(8) & 0xFF, 0x55);
    EXPECT_EQ(log(), (std::vector<std::string>{"E 08", written, "E 08"})) << joined(log());
}

TEST_F(Protocol, SettingsRegistersAnswerFromTheirShadowsOnly) {
    // The open loaded the shadows from EEPROM words 0x40..0x43.
    EXPECT_EQ(kvReadReg(handle, 0x80), 0x22);
    EXPECT_EQ(kvReadReg(handle, 0x81), 0x01);
    // A settings write sends S with the register number minus 0x80 and updates the shadow, so the
    // read after it sends nothing.
    EXPECT_EQ(kvWriteReg(handle, 0x82, 0x7), 0);
    EXPECT_EQ(kvReadReg(handle, 0x82), 0x7);
    EXPECT_EQ(log(), std::vector<std::string>{"S 02 07"}) << joined(log());
}

TEST_F(Protocol, RegisterNumbersBeyondTheSettingsAreRejected) {
    // 0x83 is the last settings register. Each of these numbers is refused before anything is
    // sent.
    for (int reg : {-1, 0x84, 0xC0, 0x100}) {
        EXPECT_EQ(kvReadReg(handle, reg), KV_ERR_INVALID_VALUE) << "read of " << reg;
        EXPECT_EQ(kvWriteReg(handle, reg, 1), KV_ERR_INVALID_VALUE) << "write of " << reg;
    }
    EXPECT_TRUE(log().empty()) << joined(log());
}

TEST_F(Protocol, SensorRegistersUnderTheShadowSlotsAreNotCached) {
    pic.setSensorRegister(0x40, 0x1111);
    // Both reads of 0x40 go to the PIC, while the read of 0x80 comes from its shadow, so exactly
    // two lines are logged.
    EXPECT_EQ(kvReadReg(handle, 0x40), 0x1111);
    EXPECT_EQ(kvReadReg(handle, 0x40), 0x1111);
    EXPECT_EQ(kvReadReg(handle, 0x80), 0x22) << "the settings shadow was overwritten";
    EXPECT_EQ(log().size(), 2u) << joined(log());
}

TEST_F(Protocol, FaultsOfThePicGiveErrorsAndLaterCommandsRecover) {
    struct Case {
        Pic640::Fault fault;
        bool write;  // P command, else G
        int expected;
    };
    // EchoCase faults still succeed, as the lowercase echoes in ProtocolStatus do. StatusFail
    // gives KV_ERR_EEPROM_BUSY, Silence gives KV_ERR_TIMEOUT, and the other faults give
    // KV_ERR_RETURN_CODE.
    const Case cases[] = {
        {Pic640::Fault::EchoCase, false, 200},
        {Pic640::Fault::EchoCase, true, 0},
        {Pic640::Fault::StatusFail, false, KV_ERR_EEPROM_BUSY},
        {Pic640::Fault::StatusFail, true, KV_ERR_EEPROM_BUSY},
        {Pic640::Fault::ValueNoPrefix, false, KV_ERR_RETURN_CODE},
        {Pic640::Fault::WrongEcho, true, KV_ERR_RETURN_CODE},
        {Pic640::Fault::WrongEcho, false, KV_ERR_RETURN_CODE},
        {Pic640::Fault::Silence, false, KV_ERR_TIMEOUT},
        {Pic640::Fault::Silence, true, KV_ERR_TIMEOUT},
        {Pic640::Fault::Garbage, false, KV_ERR_RETURN_CODE},
    };
    for (const auto &c : cases) {
        // Each case first makes the PIC hold 200 and writes 200, which leaves the slot unknown, so
        // the faulted command really reaches the PIC.
        pic.setSensorRegister(0x09, 200);
        EXPECT_EQ(kvWriteReg(handle, 0x09, 200), 0);  // leaves the slot unknown
        // The fault acts on the command below. The read after that must get 200 again, which shows
        // the next command works.
        pic.injectFault(c.fault);
        int r = c.write ? kvWriteReg(handle, 0x09, 200) : kvReadReg(handle, 0x09);
        EXPECT_EQ(r, c.expected) << "fault " << static_cast<int>(c.fault) << (c.write ? " on P" : " on G");
        EXPECT_EQ(kvReadReg(handle, 0x09), 200) << "no recovery after fault " << static_cast<int>(c.fault);
    }
}

TEST_F(Protocol, FailedWriteLeavesTheSlotUnknown) {
    EXPECT_EQ(kvReadReg(handle, 0x2C), 8);
    pic.injectFault(Pic640::Fault::StatusFail);
    EXPECT_EQ(kvWriteReg(handle, 0x2C, 3), KV_ERR_EEPROM_BUSY);
    pic.clearLog();
    // The failed write kept neither the old 8 nor the 3 it tried, so this read goes to the PIC,
    // which still holds 8.
    EXPECT_EQ(kvReadReg(handle, 0x2C), 8);
    EXPECT_EQ(log(), std::vector<std::string>{"G 05C 2C"}) << joined(log());

    // A failed settings write forgets the shadow: its value is no longer known.
    pic.injectFault(Pic640::Fault::StatusFail);
    EXPECT_EQ(kvWriteReg(handle, 0x81, 3), KV_ERR_EEPROM_BUSY);
    // Settings reads never ask the PIC, so a forgotten shadow reads as -1.
    EXPECT_EQ(kvReadReg(handle, 0x81), -1);
}

TEST_F(Protocol, EepromWordWriteBeyondTheEepromSendsNothing) {
    // The address is refused before any word is read or written.
    EXPECT_EQ(kvWriteEeprom(handle, 256, 1), KV_ERR_INVALID_VALUE);
    EXPECT_TRUE(log().empty()) << joined(log());
}

// A PIC whose answers to command lines come 120 ms late: longer than the
// protocol's 50 ms wait for a byte of a line, shorter than that wait stretched
// by CAMCTL_TIMEOUT_SCALE=20.
class LatePic : public kvsim::Device {
public:
    void receive(uint8_t byte, kvsim::Output &out) override {
        // The delay comes before the CR reaches the PIC, so the whole reply to that line arrives
        // 120 ms late.
        if (byte == '\r' && late) std::this_thread::sleep_for(std::chrono::milliseconds(120));
        pic.receive(byte, out);
    }
    Pic640 pic;
    // Atomic because the test thread switches it while receive runs on the server's side.
    std::atomic<bool> late{false};
};

TEST(ReplyWaitScale, IsReadAtOpenAndStretchesTheLineWait) {
    struct Case {
        const char *scale;
        int expected;
    } cases[] = {
        {"1", KV_ERR_TIMEOUT},
        {"20", 0x1234},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scale);
        LatePic device;
        kvsim::PtyServer server(device);
        void *h = nullptr;
        {
            // The scale is in force only around the open, yet the read below follows it. With
            // scale 1 the 50 ms wait is shorter than the 120 ms delay, so the read times out. With
            // 20 the wait is 1000 ms and the read gets 0x1234.
            kvtest::TimeoutScale scale(c.scale);
            ASSERT_EQ(kvOpenCamera(server.slavePath().c_str(), &h), 0);
        }
        ASSERT_EQ(kvWriteReg(h, 0x09, 0x1234), 0);  // leaves the slot unknown: the read asks the PIC
        // The write's reply came at once; only the read has to wait.
        device.late = true;
        EXPECT_EQ(kvReadReg(h, 0x09), c.expected);
        device.late = false;
        EXPECT_EQ(kvCloseCamera(h), 0);
    }
}

// A PIC that answers every command line with a scripted reply.
class ScriptedPic : public kvsim::Device {
public:
    // Each scripted reply answers one non-empty command line, in the order it was queued.
    void script(std::string reply) {
        std::lock_guard lock(m_);
        replies_.push_back(std::move(reply));
    }
    void receive(uint8_t byte, kvsim::Output &out) override {
        // The mutex is needed because script runs on the test thread while receive runs for the
        // server.
        std::lock_guard lock(m_);
        if (byte != '\r') {
            line_.push_back(static_cast<char>(byte));
            return;
        }
        // An empty line, or a line with no scripted reply left, gets only a CR and the prompt and
        // uses up no script.
        std::string reply = "\r=>";  // a bare CR (resynchronisation)
        if (!line_.empty() && !replies_.empty()) {
            // The prompt "=>" is appended to every reply, so scripts hold only the echo, value and
            // status lines.
            reply = replies_.front() + "=>";
            replies_.pop_front();
        }
        line_.clear();
        out.send(std::span(reinterpret_cast<const uint8_t *>(reply.data()), reply.size()));
    }

private:
    std::mutex m_;
    std::string line_;
    std::deque<std::string> replies_;
};

TEST(ProtocolStatus, StatusAndValueLinesAreEvaluated) {
    struct Case {
        const char *reply;  // after the command line
        int expected;
    };
    // Each reply is the echo, a 0x value and a status "aa/bb". The echo's case does not matter. A
    // nonzero first field (01, 0a, " 1") gives KV_ERR_EEPROM_BUSY, while 00/01 passes. A missing
    // 0x, more than 16 bits, a non-status line, one field only or a wrong echo gives
    // KV_ERR_RETURN_CODE.
    const Case cases[] = {
        {"G 05C 0A\r0x1F\r00/00\r", 0x1F},
        {"G 05C 0A\r0x1F\r00/01\r", 0x1F},
        {"g 05c 0A\r0x1F\r00/00\r", 0x1F},
        {"G 05C 0A\r0x1F\r01/00\r", KV_ERR_EEPROM_BUSY},
        {"G 05C 0A\r0x1F\r0a/00\r", KV_ERR_EEPROM_BUSY},
        {"G 05C 0A\r0x1F\r0/0\r", 0x1F},    // short fields still scan
        {"G 05C 0A\r0x1F\r 1/00\r", KV_ERR_EEPROM_BUSY},
        {"G 05C 0A\r0x1F\r00/\r", KV_ERR_RETURN_CODE},  // one field
        {"G 05C 0A\r1F\r00/00\r", KV_ERR_RETURN_CODE},
        {"G 05C 0A\r0x1F\rOK\r", KV_ERR_RETURN_CODE},
        {"G 05C 0A\r0x12345\r00/00\r", KV_ERR_RETURN_CODE},  // more than 16 bits
        {"X 05C 0A\r", KV_ERR_RETURN_CODE},
    };
    for (const auto &c : cases) {
        ScriptedPic pic;
        kvsim::PtyServer server(pic);
        int port = OpenCom(server.slavePath().c_str());
        ASSERT_GE(port, 0);
        // The raw handle takes the port that OpenCom already opened and has no open-time refresh,
        // as SettingsShadowsOfARawHandle shows.
        void *h = kvOpenCameraRaw(port);
        ASSERT_NE(h, nullptr);
        pic.script(c.reply);
        EXPECT_EQ(kvReadReg(h, 0x0A), c.expected) << "reply \"" << c.reply << "\"";
        EXPECT_EQ(kvCloseCamera(h), 0);
    }
}

TEST(ProtocolStatus, CommandStatusLines) {
    struct Case {
        const char *reply;
        int expected;
    };
    // A write's reply is the echo and a status only. A status without the slash fails, and the
    // echo is checked first, so a good status in its place fails too.
    const Case cases[] = {
        {"S 01 12\r00/00\r", 0},
        {"S 01 12\r00/01\r", 0},
        {"s 01 12\r00/00\r", 0},
        {"S 01 12\r01/00\r", KV_ERR_EEPROM_BUSY},
        {"S 01 12\r0\r", KV_ERR_RETURN_CODE},
        {"T 01 12\r", KV_ERR_RETURN_CODE},  // wrong echo
        {"00/00\r", KV_ERR_RETURN_CODE},    // wrong echo, even one that scans as a good status
    };
    for (const auto &c : cases) {
        ScriptedPic pic;
        kvsim::PtyServer server(pic);
        int port = OpenCom(server.slavePath().c_str());
        ASSERT_GE(port, 0);
        void *h = kvOpenCameraRaw(port);
        ASSERT_NE(h, nullptr);
        pic.script(c.reply);
        EXPECT_EQ(kvWriteReg(h, 0x81, 0x12), c.expected) << "reply \"" << c.reply << "\"";
        EXPECT_EQ(kvCloseCamera(h), 0);
    }
}

// Before the open-time refresh the shadows are not cacheable: settings reads
// give -1 without asking, and a write does not make them known.
TEST(ProtocolRaw, SettingsShadowsOfARawHandleStayUnknown) {
    ScriptedPic pic;
    kvsim::PtyServer server(pic);
    int port = OpenCom(server.slavePath().c_str());
    ASSERT_GE(port, 0);
    void *h = kvOpenCameraRaw(port);
    ASSERT_NE(h, nullptr);
    // The -1 comes without any command. The write below is sent and succeeds, but it does not make
    // the shadow known.
    EXPECT_EQ(kvReadReg(h, 0x80), -1);
    pic.script("S 00 05\r00/00\r");
    EXPECT_EQ(kvWriteReg(h, 0x80, 5), 0);
    EXPECT_EQ(kvReadReg(h, 0x80), -1);
    EXPECT_EQ(kvCloseCamera(h), 0);
}

TEST(ProtocolStatus, FirmwareVersionNeedsAGoodStatus) {
    struct Case {
        const char *reply;
        int expected;
        float version;
    };
    // The V reply carries the version line and a status. A bad or missing status gives
    // KV_ERR_COMM, not the register functions' codes, and v is checked only on success.
    const Case cases[] = {
        {"V\r1.30\r00/00\r", 0, 1.30f},
        {"V\r1.30\r02/00\r", KV_ERR_COMM, 0.0f},
        {"V\r1.30\rready\r", KV_ERR_COMM, 0.0f},
    };
    for (const auto &c : cases) {
        ScriptedPic pic;
        kvsim::PtyServer server(pic);
        int port = OpenCom(server.slavePath().c_str());
        ASSERT_GE(port, 0);
        void *h = kvOpenCameraRaw(port);
        ASSERT_NE(h, nullptr);
        pic.script(c.reply);
        CameraValue v{};
        EXPECT_EQ(kvGetProperty(h, "PICFirmwareVersion", &v), c.expected) << "reply \"" << c.reply << "\"";
        if (c.expected == 0) {
            EXPECT_FLOAT_EQ(v.value.f, c.version);
        }
        EXPECT_EQ(kvCloseCamera(h), 0);
    }
}

}  // namespace
