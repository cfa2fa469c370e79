// Microcontrollers that misbehave: floods, bare status lines, values out of
// range, failed reads during the open. Every call must end, with an error, and
// never report success for a reply that was not the PIC's answer.
#include "camctl.h"
#include "comio.h"
#include "pic640.h"
#include "pty_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>

namespace {

// A real Pic640 with one flaw: once armed, command lines that start with
// `trigger` ("" = every line, bare CRs included) get `reply` and the prompt
// instead of the real answer, `times` times (-1: always). With a non-empty
// `flood`, the reply is followed by `flood` over and over until release(): a
// camera that never falls silent.
class FlawedPic : public kvsim::Device {
public:
    FlawedPic(std::string trigger, std::string reply, std::string flood, int times)
        : trigger_(std::move(trigger)), reply_(std::move(reply)), flood_(std::move(flood)), times_(times) {}

    void arm() { armed_ = true; }
    void release() { released_ = true; }

    void receive(uint8_t byte, kvsim::Output &out) override {
        if (byte != '\r') {
            line_.push_back(static_cast<char>(byte));
            return;
        }
        std::string line;
        line.swap(line_);
        if (armed_ && times_ != 0 && line.compare(0, trigger_.size(), trigger_) == 0) {
            if (times_ > 0) --times_;
            send(out, reply_);
            if (flood_.empty()) {
                send(out, kvsim::Pic640::kPrompt);
                return;
            }
            while (!released_) send(out, flood_);
            return;
        }
        for (char c : line) pic_.receive(static_cast<uint8_t>(c), out);
        pic_.receive('\r', out);
    }

private:
    static void send(kvsim::Output &out, const std::string &s) {
        out.send(std::span(reinterpret_cast<const uint8_t *>(s.data()), s.size()));
    }

    kvsim::Pic640 pic_{18};
    std::string line_;
    std::string trigger_, reply_, flood_;
    int times_;
    std::atomic<bool> armed_{false};
    std::atomic<bool> released_{false};
};

enum class Op { Open, OpenThenSettings, Reset, ReadRegister, WriteRegister, ReadEeprom, FirmwareVersion };

// Runs the operation against an open handle (or opens, for the Open cases).
int run(Op op, const std::string &port, void *&handle) {
    switch (op) {
    case Op::Open: return kvOpenCamera(port.c_str(), &handle);
    case Op::OpenThenSettings: {
        int r = kvOpenCamera(port.c_str(), &handle);
        return r != 0 ? r : kvReadReg(handle, 0x80);
    }
    case Op::Reset: return kvResetCamera(handle);
    case Op::ReadRegister: return kvReadReg(handle, 0x0A);
    case Op::WriteRegister: return kvWriteReg(handle, 0x0A, 5);
    case Op::ReadEeprom: return kvReadEeprom(handle, 4);
    case Op::FirmwareVersion: {
        CameraValue v{};
        return kvGetProperty(handle, "PICFirmwareVersion", &v);
    }
    }
    return KV_ERR_GENERAL;
}

// A reset report of `lines` "register:value" lines.
std::string report(int lines) {
    std::string s;
    for (int i = 0; i < lines; ++i) s += std::to_string(i % 100) + ":0002\r";
    return s;
}

bool opensItself(Op op) { return op == Op::Open || op == Op::OpenThenSettings; }

struct Personality {
    const char *what;
    std::string trigger;
    std::string reply;
    std::string flood;
    int times;
    Op op;
    int expected;
};

TEST(MisbehavingPic, EveryCallEndsWithTheRightResult) {
    const Personality cases[] = {
        {"noise without pause from the first line on", "", "", "U", -1, Op::Open, KV_ERR_COMM},
        {"lines without pause from the first line on", "", "", "junk\r", -1, Op::Open, KV_ERR_COMM},
        {"register report without end", "R", "R\r", "01:0002\r", -1, Op::Reset, KV_ERR_COMM},
        {"report of all 128 registers", "R", "R\r" + report(128) + "Reset done\r", "", -1, Op::Reset, 0},
        {"report of 129 registers", "R", "R\r" + report(129) + "Reset done\r", "", -1, Op::Reset, KV_ERR_COMM},
        {"bare status to a register read", "G 05C 0A", "00/00\r", "", -1, Op::ReadRegister, KV_ERR_RETURN_CODE},
        {"bare status to an EEPROM read", "E 02", "00/00\r", "", -1, Op::ReadEeprom, KV_ERR_RETURN_CODE},
        {"bare status to a register write", "P 05C 0A", "00/00\r", "", -1, Op::WriteRegister, KV_ERR_RETURN_CODE},
        {"wrong echo to a register write", "P 05C 0A", "? 05C 0A 0005\r00/00\r", "", -1, Op::WriteRegister,
         KV_ERR_RETURN_CODE},
        {"value of 48 bits", "G 05C 0A", "G 05C 0A\r0xFFFFFFFFFFFF\r00/00\r", "", -1, Op::ReadRegister,
         KV_ERR_RETURN_CODE},
        {"negative value", "G 05C 0A", "G 05C 0A\r0x-1\r00/00\r", "", -1, Op::ReadRegister, KV_ERR_RETURN_CODE},
        {"value with leading zeros", "G 05C 0A", "G 05C 0A\r0x0001F4\r00/00\r", "", -1, Op::ReadRegister, 0x1F4},
        {"firmware version that does not parse", "V", "V\rv?.??\r00/00\r", "", -1, Op::FirmwareVersion,
         KV_ERR_COMM},
        {"settings shadow read fails once", "E 40", "E 40\r0x0000\r01/00\r", "", 1, Op::OpenThenSettings, 0x22},
        {"settings shadow read fails always", "E 40", "E 40\r0x0000\r01/00\r", "", -1, Op::Open,
         KV_ERR_EEPROM_BUSY},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FlawedPic pic(c.trigger, c.reply, c.flood, c.times);
        kvsim::PtyServer server(pic);
        void *handle = nullptr;
        if (!opensItself(c.op)) {
            ASSERT_EQ(kvOpenCamera(server.slavePath().c_str(), &handle), 0);
        }
        pic.arm();
        testing::internal::CaptureStdout();
        auto result = std::async(std::launch::async, [&] { return run(c.op, server.slavePath(), handle); });
        // A hang shows as a call that has not ended long after any reply limit;
        // releasing the camera then lets it end so that the test can go on.
        bool ended = result.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        pic.release();
        int r = result.get();
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ended) << "the call did not end while the camera misbehaved";
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(printed, "") << "the library printed on standard output";
        if (handle != nullptr) {
            EXPECT_EQ(kvCloseCamera(handle), 0);
        }
        server.stop();
    }
}

}  // namespace
