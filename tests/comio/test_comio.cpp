// comio against real pseudo-terminals.
#include "comio.h"
#include "deadline.h"
#include "portnames.h"
#include "pty_pair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <thread>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using kvtest::hex;
using kvtest::PtyPair;
using Ms = std::chrono::milliseconds;

namespace {

long long elapsedMs(std::chrono::steady_clock::time_point since) {
    // Truncates to whole milliseconds.
    return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - since).count();
}

// Opens the slave side of a fresh pty through comio and closes it at the end.
struct OpenPort : ::testing::Test {
    // Each test gets its own pseudo-terminal pair. TearDown closes h only while it is valid, so
    // tests that close or reopen the port must update h.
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
    // All 256 byte values in order, so any translation or dropped control byte shows up as a
    // mismatch.
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<unsigned char>(i));
    pty.send(all);
    std::vector<unsigned char> got(256);
    ASSERT_EQ(ReadComWait(h, got.data(), 256, 1000), 256);
    EXPECT_EQ(got, all) << "expected " << hex(all) << "\ngot " << hex(got);

    // Sent one byte at a time: CR, LF, XON (0x11), XOFF (0x13), NUL and 0xFF.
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
        // A time-out with nothing received counts as 0 bytes, not as an error.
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
    // Three bytes have arrived and eight are asked for, so the call returns 3 once the 100 ms have
    // passed.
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
    // The reopened handle is closed by TearDown.
    h = OpenCom(pty.slavePath().c_str());
    EXPECT_GE(h, 0);
}

TEST_F(OpenPort, VanishedDeviceGivesNegativeCountNotAHang) {
    // Closing the master side hangs up the slave. The read must fail within 1 s, although it would
    // wait 3 s.
    pty.closeMaster();
    unsigned char b = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_LT(ReadComWait(h, &b, 1, 3000), 0);
    EXPECT_LT(elapsedMs(start), 1000);
}

TEST_F(OpenPort, QueryReportsFullRateUnlessTheEnvironmentSaysOtherwise) {
    int out = -5;
    unsetenv("COMIO_QUERY");
    // Without COMIO_QUERY the call reports 1. With COMIO_QUERY set to "0" it reports 0, and in
    // both cases the call returns 1.
    EXPECT_EQ(QueryCom(h, &out), 1);
    EXPECT_EQ(out, 1);
    setenv("COMIO_QUERY", "0", 1);
    EXPECT_EQ(QueryCom(h, &out), 1);
    EXPECT_EQ(out, 0);
    unsetenv("COMIO_QUERY");
}

TEST_F(OpenPort, ReadUntilStopsAtTheEndByteOrAFullBufferAndKeepsTheRest) {
    struct Case {
        const char *what;
        std::string sent;
        int len;
        std::vector<std::string> reads;  // what each ReadComUntil returns, in order
    };
    // Bytes after the end byte stay for the next call. In "a full buffer cuts the line", len 4
    // first gives "abcd" and then "ef\r". In "a line without end", "abc" comes after 100 ms of
    // silence, and the next call finds nothing. A result of 0 or less is compared as an empty
    // string.
    const Case cases[] = {
        {"two lines in one piece", "ab\rcd\r", 16, {"ab\r", "cd\r"}},
        {"a full buffer cuts the line", "abcdef\r", 4, {"abcd", "ef\r"}},
        {"the end byte as the last one that fits", "abc\rd\r", 4, {"abc\r", "d\r"}},
        {"an empty line", "\r\rx\r", 8, {"\r", "\r", "x\r"}},
        {"a line without end", "abc", 8, {"abc", ""}},
    };
    for (const auto &c : cases) {
        // Each case reads everything it sent, so no case leaves bytes for the next one.
        pty.send(std::vector<unsigned char>(c.sent.begin(), c.sent.end()));
        for (const auto &expected : c.reads) {
            char buf[16] = {};
            int n = ReadComUntil(h, buf, c.len, '\r', 100);
            EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), expected)
                << c.what << ": result " << n;
        }
    }
}

TEST_F(OpenPort, ReadUntilAwaitsEachPieceAnewAndGivesUpOnSilence) {
    // Pieces 100 ms apart take longer than one wait of 300 ms, but no gap does.
    std::thread camera([&] {
        // Five pieces 100 ms apart take about 500 ms in all, which is more than the 300 ms wait.
        // The read therefore succeeds only if each piece starts the wait again.
        for (const char *piece : {"G", " 05", "C 4", "0", "\r"}) {
            std::this_thread::sleep_for(Ms(100));
            pty.send(std::vector<unsigned char>(piece, piece + std::strlen(piece)));
        }
    });
    char buf[32] = {};
    int n = ReadComUntil(h, buf, sizeof buf, '\r', 300);
    camera.join();
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "G 05C 40\r");

    pty.send({'4', '2'});
    auto start = std::chrono::steady_clock::now();
    // "42" has no end byte, so the call returns the two bytes only once 100 ms pass without more
    // data.
    EXPECT_EQ(ReadComUntil(h, buf, sizeof buf, '\r', 100), 2) << "the bytes before the silence";
    EXPECT_GE(elapsedMs(start), 100) << "returned before the wait ran out";
}

TEST_F(OpenPort, ReadUntilFailsForBadArgumentsAndAVanishedDevice) {
    char buf[4];
    // Rejected in turn: a null buffer, a negative length, end bytes outside 0 to 255, and an
    // unknown handle.
    EXPECT_LT(ReadComUntil(h, nullptr, 4, '\r', 10), 0);
    EXPECT_LT(ReadComUntil(h, buf, -1, '\r', 10), 0);
    EXPECT_LT(ReadComUntil(h, buf, 4, 256, 10), 0);
    EXPECT_LT(ReadComUntil(h, buf, 4, -1, 10), 0);
    EXPECT_LT(ReadComUntil(12345, buf, 4, '\r', 10), 0);
    pty.closeMaster();
    EXPECT_LT(ReadComUntil(h, buf, 4, '\r', 3000), 0);
}

TEST(ComioBadInput, BadNamesAndHandlesFailWithoutCrashing) {
    // /dev/null exists but is not a terminal, so it is refused like a missing path.
    EXPECT_EQ(OpenCom(nullptr), -1);
    EXPECT_EQ(OpenCom(""), -1);
    EXPECT_EQ(OpenCom("/nonexistent/ttyX"), -1);
    EXPECT_EQ(OpenCom("/dev/null"), -1) << "not a tty";
    unsigned char b = 0;
    int out = 7;
    // CloseCom reports 0 for a handle it does not know. QueryCom returns 0 and leaves out
    // unchanged at 7.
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
    // The list holds a, a missing path, b, an empty entry and a again. It must yield a and b once
    // each, in this order.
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
    // Names are sorted by their prefix and then by number, so ttyUSB2 comes before ttyUSB10, which
    // plain text order would reverse.
    comio::sortPortNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyUSB2",
                                               "/dev/ttyUSB10"}));
}

TEST(ComioDeadline, CountsDownAndRoundsUp) {
    auto t0 = comio::Clock::now();
    comio::Deadline d(100, t0);
    EXPECT_EQ(d.remainingMs(t0), 100);
    // At 99.5 ms, 0.5 ms remain, and this rounds up to 1. The deadline counts as expired from
    // exactly 100 ms on.
    EXPECT_EQ(d.remainingMs(t0 + std::chrono::microseconds(99500)), 1) << "a partial millisecond still waits";
    EXPECT_EQ(d.remainingMs(t0 + Ms(100)), 0);
    EXPECT_EQ(d.remainingMs(t0 + Ms(500)), 0);
    EXPECT_TRUE(d.expired(t0 + Ms(100)));
    EXPECT_FALSE(d.expired(t0 + Ms(99)));
    EXPECT_EQ(comio::Deadline(-5, t0).remainingMs(t0), 0) << "negative timeouts do not wait";
}

namespace {

// Opens `path` outside comio (as a terminal program would) and reports whether the
// tty is in exclusive mode.
int exclusiveFlag(const std::string &path) {
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Opening a terminal in exclusive mode fails with EBUSY for a program without privileges, so
    // EBUSY counts as set. Otherwise TIOCGEXCL reads the flag, and any other failure gives -1.
    if (fd < 0) return errno == EBUSY ? 1 : -1;
    int excl = -1;
    if (ioctl(fd, TIOCGEXCL, &excl) != 0) excl = -1;
    close(fd);
    return excl;
}

}  // namespace

TEST(ComioHandles, StaleHandleNeverReachesTheNextPort) {
    PtyPair first, second;
    int stale = OpenCom(first.slavePath().c_str());
    ASSERT_GE(stale, 0);
    ASSERT_NE(CloseCom(stale), 0);
    // The next open may get the same descriptor from the kernel; the handle must differ.
    int h = OpenCom(second.slavePath().c_str());
    ASSERT_GE(h, 0);
    EXPECT_NE(h, stale);

    unsigned char b = 0x5A;
    // The stale handle must fail for write, read, query and close. The 0x33 sent to the second
    // port must still be waiting there afterwards.
    EXPECT_LT(WriteCom(stale, &b, 1), 0);
    EXPECT_EQ(second.receive(1, 50), std::vector<unsigned char>{}) << "a stale write reached the new port";
    second.send({0x33});
    EXPECT_LT(ReadComWait(stale, &b, 1, 50), 0);
    int out = 9;
    EXPECT_EQ(QueryCom(stale, &out), 0);
    EXPECT_EQ(CloseCom(stale), 0) << "a stale close must not close the new port";

    // The new port is untouched: its byte is still there and it still writes.
    EXPECT_EQ(ReadComWait(h, &b, 1, 1000), 1);
    EXPECT_EQ(b, 0x33);
    b = 0x44;
    EXPECT_EQ(WriteCom(h, &b, 1), 1);
    EXPECT_EQ(second.receive(1, 1000), std::vector<unsigned char>{0x44});
    EXPECT_NE(CloseCom(h), 0);
}

TEST(ComioHandles, HandlesOfManyOpensAreAllDistinct) {
    PtyPair pty;
    std::vector<int> seen;
    // Each of 300 open and close rounds on the same pty must give a handle never returned before.
    for (int i = 0; i < 300; ++i) {
        int h = OpenCom(pty.slavePath().c_str());
        ASSERT_GE(h, 0);
        for (int old : seen) ASSERT_NE(h, old) << "handle reused after " << i << " opens";
        seen.push_back(h);
        ASSERT_NE(CloseCom(h), 0);
    }
}

TEST(ComioHandles, CloseWakesAndFailsAWaitInProgress) {
    PtyPair pty, next;
    int h = OpenCom(pty.slavePath().c_str());
    ASSERT_GE(h, 0);
    std::atomic<int> result{1000};
    auto start = std::chrono::steady_clock::now();
    std::thread reader([&] {
        unsigned char b = 0;
        result = ReadComWait(h, &b, 1, 10000);
    });
    // Let the reader reach its wait; the close must end it whenever it comes.
    std::this_thread::sleep_for(Ms(50));
    ASSERT_NE(CloseCom(h), 0);
    // A port opened right after the close gets a byte that the old wait must not take.
    int h2 = OpenCom(next.slavePath().c_str());
    ASSERT_GE(h2, 0);
    next.send({0x77});
    reader.join();
    EXPECT_LT(result.load(), 0) << "a wait on a closed handle must fail";
    EXPECT_LT(elapsedMs(start), 5000) << "the close did not end the wait";
    unsigned char b = 0;
    EXPECT_EQ(ReadComWait(h2, &b, 1, 1000), 1);
    EXPECT_EQ(b, 0x77);
    CloseCom(h2);
}

TEST(ComioLocking, OpenPortIsExclusiveForEveryProgramUntilClosed) {
    PtyPair pty;
    // A second holder of the line (as the simulator keeps one) sees the flag cleared on close.
    int keeper = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(keeper, 0);
    int h = OpenCom(pty.slavePath().c_str());
    ASSERT_GE(h, 0);
    // While comio holds the port, an outside open either fails with EBUSY or sees exclusive mode
    // set.
    EXPECT_EQ(exclusiveFlag(pty.slavePath()), 1) << "another program could open the port while comio holds it";
    EXPECT_EQ(OpenCom(pty.slavePath().c_str()), -1);
    ASSERT_NE(CloseCom(h), 0);
    EXPECT_EQ(exclusiveFlag(pty.slavePath()), 0) << "exclusive mode outlived the close";
    close(keeper);
}

TEST(ComioPortList, ListsOnlyCharacterDevicesFromTheEnvironment) {
    PtyPair a;
    // Temporary folder holding a plain text file. Neither the folder nor the file may be listed,
    // and the pty that follows in the variable must be the last name listed.
    char dir[] = "/tmp/comio-portlist-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string folder = dir, file = folder + "/notaport.txt";
    FILE *f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("text\n", f);
    std::fclose(f);
    std::string env = folder + ":" + file + ":" + a.slavePath();
    setenv("COMIO_PORTS", env.c_str(), 1);
    char **list = ComPortList();
    unsetenv("COMIO_PORTS");
    std::vector<std::string> names;
    for (char **p = list; *p != nullptr; ++p) names.emplace_back(*p);
    // Removed before the checks, so a failed expectation leaves no files behind.
    std::remove(file.c_str());
    rmdir(dir);
    for (const auto &n : names) {
        EXPECT_NE(n, folder) << "a folder is no port";
        EXPECT_NE(n, file) << "a text file is no port";
    }
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), a.slavePath());
}
