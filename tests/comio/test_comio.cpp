// comio against real pseudo-terminals.
#include "comio.h"
#include "deadline.h"
#include "portnames.h"
#include "pty_pair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using kvtest::hex;
using kvtest::PtyPair;
using Ms = std::chrono::milliseconds;

namespace {

long long elapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - since).count();
}

// Opens the slave side of a fresh pty through comio and closes it at the end.
struct OpenPort : ::testing::Test {
    PtyPair pty;
    int h = -1;
    void SetUp() override {
        h = OpenCom(pty.slavePath().c_str());
        ASSERT_GE(h, 0) << "OpenCom(" << pty.slavePath() << ")";
    }
    void TearDown() override {
        if (h >= 0) CloseCom(h);
    }
};

}  // namespace

TEST_F(OpenPort, BytesPassUnchangedInBothDirections) {
    // Raw mode: CR, LF, XON/XOFF, NUL and 0xFF must travel as they are.
    std::vector<unsigned char> all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<unsigned char>(i));
    pty.send(all);
    std::vector<unsigned char> got(256);
    ASSERT_EQ(ReadComWait(h, got.data(), 256, 1000), 256);
    EXPECT_EQ(got, all) << "expected " << hex(all) << "\ngot " << hex(got);

    for (unsigned char b : {0x0D, 0x0A, 0x11, 0x13, 0x00, 0xFF}) {
        ASSERT_EQ(WriteCom(h, &b, 1), 1);
        auto echoed = pty.receive(1, 1000);
        EXPECT_EQ(echoed, std::vector<unsigned char>{b}) << "sent " << hex({b}) << " got " << hex(echoed);
    }
}

TEST_F(OpenPort, ReadTimesOutAfterTheGivenTime) {
    for (int timeout : {50, 100, 200}) {
        unsigned char b = 0;
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ReadComWait(h, &b, 1, timeout), 0);
        long long took = elapsedMs(start);
        EXPECT_GE(took, timeout) << "returned early";
        // Generous: catches a wait that does not end, not a slow machine.
        EXPECT_LT(took, timeout + 2000) << "did not end with its time-out";
    }
}

TEST_F(OpenPort, ShortReadReportsWhatArrived) {
    pty.send({1, 2, 3});
    unsigned char buf[8] = {};
    EXPECT_EQ(ReadComWait(h, buf, 8, 100), 3);
    EXPECT_EQ(buf[2], 3);
}

TEST_F(OpenPort, ReadReturnsAsSoonAsAllBytesCame) {
    pty.send({0x42});
    unsigned char b = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadComWait(h, &b, 1, 5000), 1);
    EXPECT_LT(elapsedMs(start), 1000);
    EXPECT_EQ(b, 0x42);
}

TEST_F(OpenPort, SecondOpenOfTheSamePortIsBusyAndLeavesTheFirstWorking) {
    EXPECT_EQ(OpenCom(pty.slavePath().c_str()), -1);
    pty.send({0x5A});
    unsigned char b = 0;
    EXPECT_EQ(ReadComWait(h, &b, 1, 1000), 1);
    EXPECT_EQ(b, 0x5A);
    // Once closed, the port can be opened again.
    EXPECT_NE(CloseCom(h), 0);
    h = OpenCom(pty.slavePath().c_str());
    EXPECT_GE(h, 0);
}

TEST_F(OpenPort, VanishedDeviceGivesNegativeCountNotAHang) {
    pty.closeMaster();
    unsigned char b = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_LT(ReadComWait(h, &b, 1, 3000), 0);
    EXPECT_LT(elapsedMs(start), 1000);
}

TEST_F(OpenPort, QueryReportsFullRateUnlessTheEnvironmentSaysOtherwise) {
    int out = -5;
    unsetenv("COMIO_QUERY");
    EXPECT_EQ(QueryCom(h, &out), 1);
    EXPECT_EQ(out, 1);
    setenv("COMIO_QUERY", "0", 1);
    EXPECT_EQ(QueryCom(h, &out), 1);
    EXPECT_EQ(out, 0);
    unsetenv("COMIO_QUERY");
}

TEST(ComioBadInput, BadNamesAndHandlesFailWithoutCrashing) {
    EXPECT_EQ(OpenCom(nullptr), -1);
    EXPECT_EQ(OpenCom(""), -1);
    EXPECT_EQ(OpenCom("/nonexistent/ttyX"), -1);
    EXPECT_EQ(OpenCom("/dev/null"), -1) << "not a tty";
    unsigned char b = 0;
    int out = 7;
    EXPECT_EQ(CloseCom(-1), 0);
    EXPECT_EQ(CloseCom(12345), 0);
    EXPECT_LT(WriteCom(12345, &b, 1), 0);
    EXPECT_LT(ReadComWait(12345, &b, 1, 10), 0);
    EXPECT_EQ(QueryCom(12345, &out), 0);
    EXPECT_EQ(out, 7);
}

TEST(ComioBadInput, ClosedHandleIsNoLongerUsable) {
    PtyPair pty;
    int h = OpenCom(pty.slavePath().c_str());
    ASSERT_GE(h, 0);
    EXPECT_NE(CloseCom(h), 0);
    EXPECT_EQ(CloseCom(h), 0) << "closing twice";
    unsigned char b = 1;
    EXPECT_LT(WriteCom(h, &b, 1), 0);
}

TEST(ComioPortList, NamesEveryExistingPathOfTheEnvironmentOnce) {
    PtyPair a, b;
    std::string env = a.slavePath() + ":/nonexistent/port:" + b.slavePath() + "::" + a.slavePath();
    setenv("COMIO_PORTS", env.c_str(), 1);
    char **list = ComPortList();
    unsetenv("COMIO_PORTS");
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names;
    for (char **p = list; *p != nullptr; ++p) names.emplace_back(*p);
    ASSERT_GE(names.size(), 2u);
    // The environment's ports follow the machine's, in the order given.
    EXPECT_EQ(names[names.size() - 2], a.slavePath());
    EXPECT_EQ(names[names.size() - 1], b.slavePath());
    for (const auto &n : names) EXPECT_NE(n, "/nonexistent/port");
    // Each listed name opens with OpenCom (the ptys at least).
    int h = OpenCom(names.back().c_str());
    EXPECT_GE(h, 0);
    CloseCom(h);
}

TEST(ComioPortList, MachinePortsAreSortedByNumber) {
    std::vector<std::string> names = {"/dev/ttyUSB10", "/dev/ttyACM0", "/dev/ttyUSB2", "/dev/ttyS1", "/dev/ttyUSB0"};
    comio::sortPortNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyUSB2",
                                               "/dev/ttyUSB10"}));
}

TEST(ComioDeadline, CountsDownAndRoundsUp) {
    auto t0 = comio::Clock::now();
    comio::Deadline d(100, t0);
    EXPECT_EQ(d.remainingMs(t0), 100);
    EXPECT_EQ(d.remainingMs(t0 + std::chrono::microseconds(99500)), 1) << "a partial millisecond still waits";
    EXPECT_EQ(d.remainingMs(t0 + Ms(100)), 0);
    EXPECT_EQ(d.remainingMs(t0 + Ms(500)), 0);
    EXPECT_TRUE(d.expired(t0 + Ms(100)));
    EXPECT_FALSE(d.expired(t0 + Ms(99)));
    EXPECT_EQ(comio::Deadline(-5, t0).remainingMs(t0), 0) << "negative timeouts do not wait";
}
