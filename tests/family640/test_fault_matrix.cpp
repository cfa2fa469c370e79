// Every way the simulated microcontroller can misbehave, against its query
// ("G") and command ("P") paths: the call ends with the code the protocol gives
// for that misbehaviour, reports no success for a write that did not take
// place, and once the PIC behaves again the same handle works.
#include "camera640_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

using kvsim::Pic640;

constexpr const char *kScale = "5";                    // line waits of 250 ms
constexpr auto kLate = std::chrono::milliseconds(400);  // longer than that

// A PIC whose answers can come late: the CR that ends a command line is
// taken only after a pause.
class SlowablePic : public kvsim::Device {
public:
    void receive(uint8_t byte, kvsim::Output &out) override {
        if (byte == '\r' && late) std::this_thread::sleep_for(kLate);
        pic.receive(byte, out);
    }
    Pic640 pic;
    std::atomic<bool> late{false};
};

constexpr int T = KV_ERR_TIMEOUT, G = KV_ERR_RETURN_CODE, B = KV_ERR_EEPROM_BUSY;
constexpr int kValue = 0x1234;  // in sensor register 9 for the query

struct Misbehaviour {
    const char *name;
    std::function<void(SlowablePic &)> start;
    std::array<int, 2> expected;  // query, command
    std::chrono::milliseconds settle{0};
};

void faultFor(SlowablePic &d, Pic640::Fault f) { d.pic.injectFault(f, 1000); }

const Misbehaviour kMisbehaviours[] = {
    {"silence", [](SlowablePic &d) { faultFor(d, Pic640::Fault::Silence); }, {T, T}},
    {"status 01/00", [](SlowablePic &d) { faultFor(d, Pic640::Fault::StatusFail); }, {B, B}},
    // A command has no value line to lack its prefix.
    {"value without 0x", [](SlowablePic &d) { faultFor(d, Pic640::Fault::ValueNoPrefix); }, {G, 0}},
    {"wrong echo", [](SlowablePic &d) { faultFor(d, Pic640::Fault::WrongEcho); }, {G, G}},
    {"echo in lower case", [](SlowablePic &d) { faultFor(d, Pic640::Fault::EchoCase); }, {kValue, 0}},
    {"garbage", [](SlowablePic &d) { faultFor(d, Pic640::Fault::Garbage); }, {G, G}},
    {"late replies", [](SlowablePic &d) { d.late = true; }, {T, T}, 3 * kLate},
};

void PrintTo(const Misbehaviour &m, std::ostream *os) { *os << m.name; }

class FaultMatrix640 : public ::testing::TestWithParam<Misbehaviour> {
protected:
    void SetUp() override {
        kvtest::TimeoutScale scale(kScale);
        ASSERT_EQ(kvOpenCamera(server.slavePath().c_str(), &handle), 0);
    }
    void TearDown() override {
        if (handle != nullptr) {
            EXPECT_EQ(kvCloseCamera(handle), 0);
        }
    }
    void behave() {
        device.pic.injectFault(Pic640::Fault::None);
        device.late = false;
    }
    SlowablePic device;
    kvsim::PtyServer server{device};
    void *handle = nullptr;
};

TEST_P(FaultMatrix640, QueryAndCommandFailCleanlyAndWorkAgain) {
    const Misbehaviour &m = GetParam();
    struct Operation {
        const char *name;
        std::function<int()> run;
        std::function<bool()> written;  // null for the query
    };
    const Operation operations[] = {
        {"query", [&] { return kvReadReg(handle, 0x09); }, nullptr},
        {"command", [&] { return kvWriteReg(handle, 0x09, 0x0321); },
         [&] { return device.pic.sensorRegister(0x09) == 0x0321; }},
    };
    for (size_t i = 0; i < std::size(operations); ++i) {
        const Operation &op = operations[i];
        SCOPED_TRACE(op.name);
        device.pic.setSensorRegister(0x09, kValue);
        ASSERT_EQ(kvWriteReg(handle, 0x09, kValue), 0);  // the slot is unknown: the query asks the PIC
        m.start(device);
        const int r = op.run();
        behave();
        std::this_thread::sleep_for(m.settle);
        EXPECT_EQ(r, m.expected[i]);
        if (op.written && r == 0) {
            EXPECT_TRUE(op.written()) << "success reported for a write that did not take place";
        }
        // The same handle works again, the interrupted call included.
        EXPECT_EQ(kvWriteReg(handle, 0x09, kValue), 0);
        EXPECT_EQ(device.pic.sensorRegister(0x09), kValue);
        const int again = op.run();
        EXPECT_EQ(again, op.written ? 0 : kValue);
        if (op.written) {
            EXPECT_TRUE(op.written());
        }
    }
}

std::string nameOf(const ::testing::TestParamInfo<Misbehaviour> &info) {
    std::string n;
    for (const char *p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
    return n;
}

INSTANTIATE_TEST_SUITE_P(Misbehaviours, FaultMatrix640, ::testing::ValuesIn(kMisbehaviours), nameOf);

}  // namespace
