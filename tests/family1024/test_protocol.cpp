// The register protocol over a real pseudo-terminal: the bytes on the wire, the
// register cache, acknowledgement handling, time-outs and EEPROM byte access.
#include "sim1024_fixture.h"
#include "comio.h"
#include "pty_pair.h"
#include "context.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using kvsim::Fault;
using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

// Tests of the protocol itself, time-outs included: the camera is opened with
// the protocol's own reply waits.
class Protocol : public kvtest::Sim1024Test {
protected:
    Protocol() { options.realReplyWaits = true; }
    // Host bytes since the last call.
    Bytes wire() {
        auto b = camera().hostBytes();
        camera().clearWireLog();
        return Bytes(b.begin(), b.end());
    }
    void SetUp() override {
        kvtest::Sim1024Test::SetUp();
        camera().clearWireLog();
    }
};

struct WireCase {
    const char *what;
    int reg;
    int value;          // written
    Bytes writeBytes;   // expected for the write
    Bytes readBytes;    // expected for the read that follows
    int readBack;
};

TEST_F(Protocol, WriteThenReadPutsTheseBytesOnTheWire) {
    const WireCase cases[] = {
        {"cached exposure byte: only the low 8 bits are sent and kept", 15, 0x1A3, {0x4F, 0x83, 0xCA}, {}, 0xA3},
        {"line pause, last cached register", 32, 0x08, {0x60, 0x88, 0xC0}, {}, 0x08},
        {"readout flags are not cached", 12, 0x5A, {0x4C, 0x8A, 0xC5}, {0x0C}, 0x5A},
        {"line hopping just past the cached range", 33, 0x02, {0x61, 0x82, 0xC0}, {0x21}, 0x02},
        {"mask selector", 47, 0x03, {0x6F, 0x83, 0xC0}, {0x2F}, 0x03},
        {"register 63 keeps all six address bits", 63, 0xFF, {0x7F, 0x8F, 0xCF}, {0x3F}, 0xFF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(kvWriteReg(handle, c.reg, c.value), 0);
        EXPECT_EQ(kvtest::hex(wire()), kvtest::hex(c.writeBytes));
        EXPECT_EQ(camera().reg(c.reg), c.value & 0xFF);
        EXPECT_EQ(kvReadReg(handle, c.reg), c.readBack);
        EXPECT_EQ(kvtest::hex(wire()), kvtest::hex(c.readBytes));
    }
}

TEST_F(Protocol, CachedRegistersAreReadOnceStatusRegistersEveryTime) {
    // Registers 15..32 are fetched once after open, then served from the cache.
    for (int reg : {15, 23, 32}) {
        SCOPED_TRACE(reg);
        int first = kvReadReg(handle, reg);
        ASSERT_GE(first, 0);
        EXPECT_EQ(kvtest::hex(wire()), kvtest::hex({static_cast<unsigned char>(reg)}));
        camera().setReg(reg, static_cast<uint8_t>(first ^ 0xFF));  // the camera changes behind the cache
        EXPECT_EQ(kvReadReg(handle, reg), first);
        EXPECT_EQ(kvtest::hex(wire()), "(none)");
    }
    // Status and other registers always go to the camera and see its changes.
    for (int reg : {4, 5, 6, 14, 33}) {
        SCOPED_TRACE(reg);
        ASSERT_GE(kvReadReg(handle, reg), 0);
        camera().setReg(reg, 0x01);
        EXPECT_EQ(kvReadReg(handle, reg), reg == 4 ? camera().reg(4) : 0x01);
        EXPECT_EQ(kvtest::hex(wire()),
                  kvtest::hex({static_cast<unsigned char>(reg), static_cast<unsigned char>(reg)}));
    }
}

TEST_F(Protocol, ResetForgetsTheCache) {
    ASSERT_EQ(kvWriteReg(handle, 32, 0x40), 0);
    ASSERT_EQ(kvReadReg(handle, 32), 0x40);
    ASSERT_EQ(kvResetCamera(handle), 0);
    wire();
    // The camera reloaded the saved line pause (8); the library must ask again.
    EXPECT_EQ(kvReadReg(handle, 32), 8);
    EXPECT_EQ(kvtest::hex(wire()), "0x20");
}

TEST_F(Protocol, RegistersOutsideTheSixBitRangeAreRefusedWithoutTraffic) {
    for (int reg : {-1, 64, 0x40 | 5, 1000}) {
        SCOPED_TRACE(reg);
        EXPECT_EQ(kvReadReg(handle, reg), KV_ERR_INVALID_VALUE);
        EXPECT_EQ(kvWriteReg(handle, reg, 0), KV_ERR_INVALID_VALUE);
    }
    EXPECT_EQ(kvtest::hex(wire()), "(none)");
}

struct FaultCase {
    const char *what;
    Fault fault;
    int after;        // normal replies before the fault
    int expected;     // kvWriteReg result
    Bytes extra;      // host bytes after the faulted one (status handling)
    uint8_t linkStatusAfter;
};

TEST_F(Protocol, WriteRepliesAreJudgedAndTheNextWriteWorks) {
    const FaultCase cases[] = {
        {"NAK on the start byte", Fault::Nak, 0, KV_ERR_NAK, {}, 0},
        {"noise instead of an acknowledgement", Fault::Garbage, 1, KV_ERR_RETURN_CODE, {}, 0},
        {"0x18 for an unimplemented register clears bit 1", Fault::StatusRegister, 2, KV_ERR_REGISTER,
         {0x05, 0x45, 0x82, 0xC0}, 0},
        {"0x18 for a serial error clears bit 0", Fault::StatusSerial, 1, KV_ERR_COMM,
         {0x05, 0x45, 0x81, 0xC0}, 0},
        {"0x18 with no status bit counts as an acknowledgement", Fault::StatusClear, 2, 0, {0x05}, 0},
        // The status read comes between the bytes of the write, which then goes on.
        {"0x18 with no status bit on the start byte", Fault::StatusClear, 0, 0, {0x05}, 0},
        {"0x18 with no status bit on the low nibble", Fault::StatusClear, 1, 0, {0x05}, 0},
        {"no reply to the high nibble", Fault::Silent, 2, KV_ERR_TIMEOUT, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        camera().injectFault(c.fault, 1, c.after);
        wire();
        EXPECT_EQ(kvWriteReg(handle, 12, 0x21), c.expected);
        const Bytes write = {0x4C, 0x81, 0xC2};
        const auto faulted = write.begin() + c.after + 1;
        Bytes expected(write.begin(), faulted);
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        if (c.expected == 0) expected.insert(expected.end(), faulted, write.end());
        EXPECT_EQ(kvtest::hex(wire()), kvtest::hex(expected));
        EXPECT_EQ(camera().reg(5), c.linkStatusAfter);
        if (c.expected == 0) {
            EXPECT_EQ(camera().reg(12), 0x21) << "the write took effect";
        }
        // The camera is usable again at once.
        EXPECT_EQ(kvWriteReg(handle, 12, 0x42), 0);
        EXPECT_EQ(camera().reg(12), 0x42);
        EXPECT_EQ(kvReadReg(handle, 12), 0x42);
    }
}

// A status read answered with 0x18 itself reads as 0x18: bits beyond 0 and 1
// say the byte was no link status, so the write it judges did not succeed.
TEST_F(Protocol, AStatusReadAnsweredWith0x18IsACommunicationError) {
    const FaultCase cases[] = {
        {"serial error on the start byte, 0x18 to the status read", Fault::StatusSerial, 0, KV_ERR_COMM, {0x05}, 1},
        {"serial error on the low nibble, 0x18 to the status read", Fault::StatusSerial, 1, KV_ERR_COMM, {0x05}, 1},
        {"serial error on the high nibble, 0x18 to the status read", Fault::StatusSerial, 2, KV_ERR_COMM, {0x05}, 1},
        {"bare 0x18 to the write byte and to the status read", Fault::StatusClear, 2, KV_ERR_COMM, {0x05}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        camera().setReg(5, 0);
        camera().injectFault(c.fault, 2, c.after);
        wire();
        EXPECT_EQ(kvWriteReg(handle, 12, 0x21), c.expected);
        const Bytes write = {0x4C, 0x81, 0xC2};
        Bytes expected(write.begin(), write.begin() + c.after + 1);
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(kvtest::hex(wire()), kvtest::hex(expected));
        EXPECT_EQ(camera().reg(5) & 3, c.linkStatusAfter);
        // The register is read again, not taken from the cache.
        camera().setReg(12, 0x33);
        EXPECT_EQ(kvReadReg(handle, 12), 0x33);
        EXPECT_EQ(kvWriteReg(handle, 12, 0x42), 0);
    }
}

TEST_F(Protocol, AWriteToAMissingRegisterIsReportedAfterTheStatusRead) {
    // Register 40 does not exist: the camera answers the start byte with 0x18.
    EXPECT_EQ(kvWriteReg(handle, 40, 1), KV_ERR_REGISTER);
    EXPECT_EQ(kvtest::hex(wire()), "0x68 0x05 0x45 0x82 0xc0");
    EXPECT_EQ(camera().reg(5), 0);

    // When the status cannot be read, the link failure is the result, not a
    // guess from the bits of an error code.
    camera().injectFault(Fault::Silent, 3, 1);
    EXPECT_EQ(kvWriteReg(handle, 40, 1), KV_ERR_TIMEOUT);
    EXPECT_EQ(kvtest::hex(wire()), "0x68 0x05 0x05 0x05");
    EXPECT_EQ(kvWriteReg(handle, 12, 3), 0);
}

TEST_F(Protocol, ASilentCameraGivesATimeoutAfterThreeAttempts) {
    camera().injectFault(Fault::Silent, -1);
    auto start = Clock::now();
    EXPECT_EQ(kvReadReg(handle, 12), KV_ERR_TIMEOUT);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_EQ(kvtest::hex(wire()), "0x0c 0x0c 0x0c");
    EXPECT_GE(ms, 300) << "each of the three attempts waits 100 ms";
    EXPECT_EQ(kvWriteReg(handle, 12, 1), KV_ERR_TIMEOUT);
    EXPECT_EQ(kvtest::hex(wire()), "0x4c") << "a write is not retried";

    // Two lost replies: the third attempt brings the value.
    camera().injectFault(Fault::Silent, 2);
    camera().setReg(12, 0x77);
    EXPECT_EQ(kvReadReg(handle, 12), 0x77);
    EXPECT_EQ(kvtest::hex(wire()), "0x0c 0x0c 0x0c");
}

TEST_F(Protocol, ALateReplyIsNotTakenForTheAnswerToALaterByte) {
    camera().setReg(12, 0x11);
    camera().setReg(13, 0x22);
    camera().setReplyDelay(std::chrono::milliseconds(150));
    int r = kvReadReg(handle, 12);
    EXPECT_TRUE(r == KV_ERR_TIMEOUT || r == 0x11) << r;
    camera().setReplyDelay(std::chrono::microseconds(0));
    // Let the late replies land in the input queue, then ask something else.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(kvReadReg(handle, 13), 0x22);
    EXPECT_EQ(kvWriteReg(handle, 12, 0x33), 0);
    EXPECT_EQ(kvReadReg(handle, 12), 0x33);
}

// Acknowledgements 150 ms late miss the protocol's 100 ms wait; a camera opened
// with a larger CAMCTL_TIMEOUT_SCALE waits for them. A write is not retried, so
// the result does not depend on when the late replies land.
TEST(ReplyWaitScale, IsReadAtOpenAndStretchesTheReplyWait) {
    struct Case {
        const char *scale;
        int expected;
    } cases[] = {
        {"1", KV_ERR_TIMEOUT},
        {"0.5", KV_ERR_TIMEOUT},  // below 1: the protocol's own wait
        {"slow", KV_ERR_TIMEOUT},
        {"20", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scale);
        kvtest::SimCamera1024 sim(10, {.open = false});
        {
            kvtest::TimeoutScale scale(c.scale);
            ASSERT_EQ(kvOpenCamera(sim.port().c_str(), &sim.handle), 0);
        }
        sim.camera.setReplyDelay(std::chrono::milliseconds(150));
        EXPECT_EQ(kvWriteReg(sim.handle, 32, 0x5A), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(sim.camera.reg(32), 0x5A);
        }
        sim.camera.setReplyDelay(std::chrono::microseconds(0));
    }
}

// A camera that sends a burst of line noise when the test asks, between two
// transactions, on the line its replies take.
class NoisyCamera : public kvsim::Device {
public:
    static constexpr uint8_t kBurst[] = {0x06, 0xFF, 0x00, 0x15, 0x18, 0x7E};

    explicit NoisyCamera(kvsim::Camera1024 &cam) : cam_(cam) {}
    void receive(uint8_t byte, kvsim::Output &out) override {
        line_ = &out;
        cam_.receive(byte, out);
    }
    // Called while no exchange runs, so the noise lands in the host's input
    // queue and not inside a read that is taking a reply.
    void sendBurst() { line_.load()->send(kBurst); }

private:
    kvsim::Camera1024 &cam_;
    std::atomic<kvsim::Output *> line_{nullptr};
};

// Bytes waiting in the input queue of the terminal at `ttyPath`, asked through
// any descriptor this process holds on it (the server keeps one); -1 if none.
int inputQueued(const std::string &ttyPath) {
    for (int fd = 0; fd < 1024; ++fd) {
        char target[256];
        ssize_t len = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
        if (len <= 0) continue;
        target[len] = '\0';
        int n = 0;
        if (ttyPath == target && ioctl(fd, FIONREAD, &n) == 0) return n;
    }
    return -1;
}

// Waits until the whole burst waits in the host's input queue. The terminal
// hands bytes on to the reading side after the server's write has returned,
// so the server having sent it is not enough.
bool burstQueued(const kvsim::PtyServer &server) {
    for (int i = 0; i < 400; ++i) {
        if (inputQueued(server.slavePath()) >= static_cast<int>(sizeof NoisyCamera::kBurst))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(ProtocolNoise, NoiseBetweenExchangesIsNotTakenForAReply) {
    kvsim::Camera1024 cam(10);
    NoisyCamera noisy(cam);
    kvsim::PtyServer server(noisy);
    void *h = nullptr;
    ASSERT_EQ(kvOpenCamera(server.slavePath().c_str(), &h), 0);
    cam.setReg(12, 0x12);
    cam.setReg(13, 0x34);
    EXPECT_EQ(kvReadReg(h, 12), 0x12);
    noisy.sendBurst();
    ASSERT_TRUE(burstQueued(server));
    EXPECT_EQ(kvReadReg(h, 13), 0x34);
    EXPECT_EQ(kvWriteReg(h, 12, 0x56), 0);
    noisy.sendBurst();
    ASSERT_TRUE(burstQueued(server));
    EXPECT_EQ(kvWriteReg(h, 13, 0x78), 0);
    EXPECT_EQ(cam.reg(13), 0x78);
    EXPECT_EQ(kvCloseCamera(h), 0);
}

// A camera that, once armed, takes the high nibble of a write but loses its
// acknowledgement on the line.
class LostAckCamera : public kvsim::Device {
public:
    explicit LostAckCamera(kvsim::Camera1024 &cam) : cam_(cam) {}
    void receive(uint8_t byte, kvsim::Output &out) override {
        if ((byte & 0xC0) == 0xC0 && armed_.exchange(false)) {
            Swallow none;
            cam_.receive(byte, none);
            return;
        }
        cam_.receive(byte, out);
    }
    void arm() { armed_ = true; }

private:
    struct Swallow : kvsim::Output {
        void send(std::span<const uint8_t>) override {}
    };
    kvsim::Camera1024 &cam_;
    std::atomic<bool> armed_{false};
};

TEST(ProtocolNoise, AWriteWhoseAcknowledgementIsLostLeavesNoStaleCachedValue) {
    kvsim::Camera1024 cam(10);
    LostAckCamera lossy(cam);
    kvsim::PtyServer server(lossy);
    void *h = nullptr;
    kvtest::RealReplyWaits real;
    ASSERT_EQ(kvOpenCamera(server.slavePath().c_str(), &h), 0);
    ASSERT_EQ(kvWriteReg(h, 32, 0x11), 0);
    ASSERT_EQ(kvReadReg(h, 32), 0x11);  // cached
    lossy.arm();
    EXPECT_EQ(kvWriteReg(h, 32, 0x22), KV_ERR_TIMEOUT);
    ASSERT_EQ(cam.reg(32), 0x22) << "the camera took the value";
    EXPECT_EQ(kvReadReg(h, 32), 0x22) << "the cache must not answer with the value before the failed write";
    EXPECT_EQ(kvReadReg(h, 32), 0x22);
    EXPECT_EQ(kvCloseCamera(h), 0);
}

// A camera that answers every write with 0x18 and reports an unimplemented
// register in its link status, even for the write that should clear it.
class StuckStatusCamera : public kvsim::Device {
public:
    void receive(uint8_t byte, kvsim::Output &out) override {
        const uint8_t reply = (byte & 0xC0) == 0x40 ? 0x18 : (byte == 0x05 ? 0x02 : 0x00);
        {
            // Logged before the reply goes out: once the host has its answer,
            // the test may read the log at once.
            std::lock_guard lock(m);
            log.push_back(byte);
        }
        out.send(std::span<const uint8_t>(&reply, 1));
    }
    std::mutex m;
    Bytes log;
};

TEST(ProtocolNoise, AStatusThatNeverClearsEndsTheWrite) {
    StuckStatusCamera dev;
    kvsim::PtyServer server(dev);
    int com = OpenCom(server.slavePath().c_str());
    ASSERT_GE(com, 0);
    void *h = kvOpenCameraRaw(com);
    EXPECT_EQ(kvWriteReg(h, 12, 1), KV_ERR_REGISTER);
    std::lock_guard lock(dev.m);
    EXPECT_EQ(kvtest::hex(dev.log), "0x4c 0x05 0x45") << "one status read, one attempt to clear it";
    EXPECT_EQ(kvCloseCamera(h), 0);
}

// ---- EEPROM byte access -------------------------------------------------------------

TEST_F(Protocol, EepromReadSendsAddressCommandStrobeThenReadsData) {
    const int v = kvReadEeprom(handle, 0x5A3);
    EXPECT_EQ(v, camera().eeprom(0x5A3));
    EXPECT_EQ(kvtest::hex(wire()), kvtest::hex({0x41, 0x83, 0xCA,    // address bits 0-7 = 0xA3
                                                0x42, 0x85, 0xC1,    // read command | address bits 8-10
                                                0x43, 0x80, 0xC0,    // strobe
                                                0x00}));             // data
    EXPECT_EQ(kvReadEeprom(handle, 2047), camera().eeprom(2047));
}

TEST_F(Protocol, EepromAddressesBeyondTheDeviceAreRefusedWithoutTraffic) {
    EXPECT_EQ(kvReadEeprom(handle, 2048), KV_ERR_EEPROM_ADDRESS);
    EXPECT_EQ(kvWriteEeprom(handle, 2048, 0), KV_ERR_EEPROM_ADDRESS);
    EXPECT_EQ(kvReadEeprom(handle, 0xFFFFFFFFu), KV_ERR_EEPROM_ADDRESS);
    EXPECT_EQ(kvtest::hex(wire()), "(none)");
}

TEST_F(Protocol, EepromWritesWaitForTheBusyBitBetweenBytes) {
    ASSERT_EQ(kvSetEepromWEnable(handle), 0);
    EXPECT_TRUE(camera().eepromWriteEnabled());
    camera().resetCounters();
    // Back-to-back writes: each must wait until the previous one is done, or
    // the camera drops it.
    for (unsigned i = 0; i < 8; ++i) ASSERT_EQ(kvWriteEeprom(handle, 600 + i, 0xA0 + i), 0) << i;
    ASSERT_EQ(kvSetEepromWDisable(handle), 0);
    EXPECT_FALSE(camera().eepromWriteEnabled());
    EXPECT_EQ(camera().eepromWrites(), 8);
    for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(camera().eeprom(600 + i), 0xA0 + i) << i;
}

TEST_F(Protocol, EepromWriteRetriesARejectedLatchAndSendsItsBytes) {
    ASSERT_EQ(kvSetEepromWEnable(handle), 0);
    wire();
    camera().injectFault(Fault::Nak, 1, 2);  // the low nibble of the data write
    ASSERT_EQ(kvWriteEeprom(handle, 0x123, 0x5C), 0);
    EXPECT_EQ(camera().eeprom(0x123), 0x5C);
    EXPECT_EQ(kvtest::hex(wire()), kvtest::hex({0x04,                    // busy check
                                                0x40, 0x8C,              // data, rejected
                                                0x40, 0x8C, 0xC5,        // data again
                                                0x41, 0x83, 0xC2,        // address 0x23
                                                0x42, 0x89, 0xC0,        // write | address bit 8
                                                0x43, 0x80, 0xC0}));     // strobe
}

TEST_F(Protocol, AnEepromStuckBusyGivesTheBusyError) {
    camera().setEepromStuckBusy(true);
    EXPECT_EQ(kvWriteEeprom(handle, 10, 1), KV_ERR_EEPROM_BUSY);
    EXPECT_EQ(kvtest::hex(wire()), kvtest::hex(Bytes(15, 0x04)));
    EXPECT_EQ(kvEepromWriteEnable(handle, 1), KV_ERR_EEPROM_BUSY);
    camera().setEepromStuckBusy(false);
    EXPECT_EQ(kvEepromWriteEnable(handle, 1), 0);
}

}  // namespace
