// Every way the simulated camera can misbehave, against every kind of
// operation: the operation ends with the code the protocol gives for that
// misbehaviour, reports no success for a write that did not take place, and
// once the camera behaves again the same handle works, the interrupted
// operation included.
#include "sim1024_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using kvsim::Camera1024;
using kvsim::Fault;

// The handles wait five times the protocol's 100 ms: the operation re-run
// after the fault moves thousands of bytes, which a stalled host must not fail.
constexpr const char *kScale = "5";
constexpr auto kLate = std::chrono::milliseconds(750);  // longer than the stretched wait

constexpr int kOperationCount = 9;
constexpr int kReadOrTimeout = 1000;  // a read that may take a late reply: the value, or -1018

// A misbehaviour that lasts until cleared, and the result of each operation
// (in the order of kOperations) while it lasts. A register read takes any byte
// that comes as the value: the protocol cannot tell a NAK or noise from data.
struct Misbehaviour {
    const char *name;
    std::function<void(Camera1024 &)> start;
    std::array<int, kOperationCount> expected;
    std::chrono::milliseconds settle{0};  // for replies still on their way to land
};

constexpr int T = KV_ERR_TIMEOUT, N = KV_ERR_NAK, G = KV_ERR_RETURN_CODE, C = KV_ERR_COMM, B = KV_ERR_EEPROM_BUSY;

// Operations:           reg read  reg write  EEPROM read  EEPROM write  open  reset  LUT  save  restore
const Misbehaviour kMisbehaviours[] = {
    {"silence", [](Camera1024 &c) { c.injectFault(Fault::Silent, -1); }, {T, T, T, T, T, T, T, T, T}},
    {"NAK", [](Camera1024 &c) { c.injectFault(Fault::Nak, -1); }, {0x15, N, N, N, N, N, N, N, N}},
    // Noise read from register 4 has the busy bit set.
    {"garbage", [](Camera1024 &c) { c.injectFault(Fault::Garbage, -1); }, {0x5A, G, G, B, G, G, G, B, B}},
    // The status read is answered with 0x18 as well: the write fails.
    {"0x18 serial error", [](Camera1024 &c) { c.injectFault(Fault::StatusSerial, -1); },
     {0x18, C, C, C, C, C, C, C, C}},
    {"0x18 unimplemented register", [](Camera1024 &c) { c.injectFault(Fault::StatusRegister, -1); },
     {0x18, C, C, C, C, C, C, C, C}},
    {"bare 0x18", [](Camera1024 &c) { c.injectFault(Fault::StatusClear, -1); }, {0x18, C, C, C, C, C, C, C, C}},
    {"EEPROM stuck busy", [](Camera1024 &c) { c.setEepromStuckBusy(true); }, {0x02, 0, 0x3C, B, 0, 0, 0, B, B}},
    {"late replies", [](Camera1024 &c) { c.setReplyDelay(kLate); },
     {kReadOrTimeout, T, T, T, T, T, T, T, T}, 2 * kLate},
};

// The camera behaves again.
void behave(Camera1024 &c) {
    c.injectFault(Fault::None);
    c.setEepromStuckBusy(false);
    c.setReplyDelay(std::chrono::microseconds(0));
}

std::vector<unsigned char> lutPattern() {
    std::vector<unsigned char> v(1024);
    for (size_t k = 0; k < v.size(); ++k) v[k] = static_cast<unsigned char>(k * 7 + 3);
    return v;
}

// One camera, opened, with what an operation needs set up.
struct Bench {
    kvtest::SimCamera1024 sim{10, {.open = false}};
    void *handle = nullptr;

    Bench() {
        kvtest::TimeoutScale scale(kScale);
        EXPECT_EQ(kvOpenCamera(sim.port().c_str(), &handle), 0);
    }
    ~Bench() {
        if (handle != nullptr) kvCloseCamera(handle);
    }
    Camera1024 &camera() { return sim.camera; }
};

// An operation: prepares the camera (without fault), runs, and tells whether
// the write it stands for took place (null for operations that only read).
struct Operation {
    const char *name;
    std::function<void(Bench &)> prepare;
    std::function<int(Bench &)> run;
    std::function<bool(Bench &)> written;
};

const Operation kOperations[] = {
    {"register read", [](Bench &) {}, [](Bench &b) { return kvReadReg(b.handle, 4); }, nullptr},
    {"register write", [](Bench &b) { b.camera().setReg(33, 0); },
     [](Bench &b) { return kvWriteReg(b.handle, 33, 0x5A); }, [](Bench &b) { return b.camera().reg(33) == 0x5A; }},
    {"EEPROM read", [](Bench &b) { b.camera().setEeprom(0x100, 0x3C); },
     [](Bench &b) { return kvReadEeprom(b.handle, 0x100); }, nullptr},
    {"EEPROM write",
     [](Bench &b) {
         b.camera().setEeprom(0x100, 0);
         EXPECT_EQ(kvEepromWriteEnable(b.handle, 1), 0);
     },
     [](Bench &b) { return kvWriteEeprom(b.handle, 0x100, 0xA5); },
     [](Bench &b) { return b.camera().eeprom(0x100) == 0xA5; }},
    {"open",
     [](Bench &b) {
         if (b.handle != nullptr) {
             EXPECT_EQ(kvCloseCamera(b.handle), 0);
         }
         b.handle = nullptr;
     },
     [](Bench &b) {
         kvtest::TimeoutScale scale(kScale);
         int r = kvOpenCamera(b.sim.port().c_str(), &b.handle);
         return r;
     },
     nullptr},
    {"reset", [](Bench &b) { b.camera().setReg(33, 0x77); }, [](Bench &b) { return kvResetCamera(b.handle); },
     [](Bench &b) { return b.camera().resets() > 0; }},
    {"LUT write", [](Bench &) {}, [](Bench &b) { return kvWriteLUT(b.handle, 0x80, lutPattern().data()); },
     [](Bench &b) {
         auto want = lutPattern();
         for (unsigned k = 0; k < want.size(); ++k)
             if (b.camera().lut(k) != want[k]) return false;
         return true;
     }},
    {"configuration save",
     [](Bench &b) {
         b.camera().setEeprom(53, 0);  // register 12 as saved
         EXPECT_EQ(kvWriteReg(b.handle, 12, 0x5A), 0);
     },
     [](Bench &b) { return kvSaveConfig(b.handle); }, [](Bench &b) { return b.camera().eeprom(53) == 0x5A; }},
    {"factory restore", [](Bench &b) { b.camera().setEeprom(200, static_cast<uint8_t>(~b.camera().eeprom(712))); },
     [](Bench &b) { return kvRestoreDefault(b.handle); },
     [](Bench &b) { return b.camera().eeprom(200) == b.camera().eeprom(712); }},
};

void PrintTo(const Misbehaviour &m, std::ostream *os) { *os << m.name; }

class FaultMatrix : public ::testing::TestWithParam<Misbehaviour> {};

TEST_P(FaultMatrix, EveryOperationFailsCleanlyAndWorksAgain) {
    const Misbehaviour &m = GetParam();
    static_assert(std::size(kOperations) == kOperationCount);
    for (int i = 0; i < kOperationCount; ++i) {
        const Operation &op = kOperations[i];
        SCOPED_TRACE(op.name);
        Bench b;
        ASSERT_NE(b.handle, nullptr);
        op.prepare(b);
        b.camera().resetCounters();
        m.start(b.camera());
        const auto start = std::chrono::steady_clock::now();
        const int r = op.run(b);
        // Every wait is bounded; a minute means the operation hung.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(1));
        behave(b.camera());
        std::this_thread::sleep_for(m.settle);
        if (m.expected[i] == kReadOrTimeout) {
            EXPECT_TRUE(r == KV_ERR_TIMEOUT || r == b.camera().reg(4)) << r;
        } else {
            EXPECT_EQ(r, m.expected[i]);
        }
        if (op.written && r == 0) {
            EXPECT_TRUE(op.written(b)) << "success reported for a write that did not take place";
        }
        // The same handle works again, the interrupted operation included.
        if (b.handle != nullptr) {
            EXPECT_EQ(kvWriteReg(b.handle, 32, 0x21), 0);
            EXPECT_EQ(b.camera().reg(32), 0x21);
        }
        op.prepare(b);
        const int again = op.run(b);
        EXPECT_GE(again, 0) << "after the fault";
        if (op.written) {
            EXPECT_TRUE(op.written(b)) << "the operation did not take place after the fault";
        }
    }
}

std::string nameOf(const ::testing::TestParamInfo<Misbehaviour> &info) {
    std::string n;
    for (const char *p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
    return n;
}

INSTANTIATE_TEST_SUITE_P(Misbehaviours, FaultMatrix, ::testing::ValuesIn(kMisbehaviours), nameOf);

}  // namespace
