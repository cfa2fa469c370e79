/*
 * Exercises the Camera Link serial functions against SerialFixture's simulated board, checking
 * return codes and the exact requests the board logged. Init reads the status register and loads
 * the FPGA from the bitstream folder when the top three status bits differ from 0xA0's; it then
 * sends the register writes in kInitWrites. A write sends one 0x70 request per byte to register
 * 15, and a read takes bytes from the board's receive buffer. Results are 0 on success, -1 for a
 * refused argument or failed request, and -2 once the board is gone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "board_registers.h"
#include "pty_pair.h"
#include "serial_fixture.h"

using namespace clser;
using namespace clsertest;
using clser::sim::Request;

namespace {

// A request as the tests spell it: number, value, index and data stage.
struct Seen {
    uint8_t request;
    uint16_t value;
    uint16_t index;
    Bytes data;
    // Defaulted equality lets whole vectors of Seen be compared in EXPECT_EQ.
    bool operator==(const Seen &) const = default;
};

// Drops all other setup fields, so they play no part in comparisons.
std::vector<Seen> seen(const std::vector<Request> &requests) {
    std::vector<Seen> out;
    for (const Request &r : requests) out.push_back({r.setup.request, r.setup.value, r.setup.index, r.data});
    return out;
}

std::string show(const std::vector<Seen> &list) {
    std::string s;
    char buf[64];
    for (const Seen &r : list) {
        snprintf(buf, sizeof buf, "[%02X v=%04X i=%u ", r.request, r.value, r.index);
        s += buf + kvtest::hex(r.data) + "] ";
    }
    return s;
}

// Counts status register reads, i.e. request 0x71 at index reg::Status; the bool adds as 0 or 1.
int statusReads(const std::vector<Request> &requests) {
    int n = 0;
    for (const Request &r : requests) n += r.setup.request == 0x71 && r.setup.index == reg::Status;
    return n;
}

// True if any of the four requests a FPGA load sends appears in the log.
bool anyConfigRequest(const std::vector<Request> &requests) {
    for (const Request &r : requests)
        if (r.setup.request == 0x62 || r.setup.request == 0x50 || r.setup.request == 0x51 || r.setup.request == 0x52)
            return true;
    return false;
}

// A device that answers every byte with itself, as a loopback plug would.
class Echo : public kvsim::Device {
public:
    // Sending the byte back lets clSerialRead return what clSerialWrite delivered.
    void receive(uint8_t byte, kvsim::Output &out) override {
        got.push_back(byte);
        out.send(std::span<const uint8_t>(&byte, 1));
    }
    Bytes got;
};

// The serial register writes of init, after the status read.
const std::vector<Seen> kInitWrites = {
    {0x72, 0, 8, {0x88, 0x13}},  // 5000, little-endian
    {0x70, 0, 12, {}},
    {0x70, 0, 13, {}},
    {0x70, 0, 14, {}},
    {0x70, 1, 11, {}},
    {0x70, 0, 11, {}},
    {0x70, 1, 10, {}},
};

using SerialInit = SerialFixture;
using SerialTransfer = SerialFixture;

}  // namespace

TEST_F(SerialInit, OnlyIndexZero) {
    ref = reinterpret_cast<void *>(0x1);  // must be overwritten with null
    // Index 1 is refused before any request is sent, and the stale ref must be cleared.
    EXPECT_EQ(clSerialInit(1, &ref), -1);
    EXPECT_EQ(ref, nullptr);
    EXPECT_TRUE(board->requests().empty()) << show(seen(board->requests()));
    EXPECT_EQ(clSerialInit(0, nullptr), -1);
}

TEST_F(SerialInit, NoBoard) {
    setBoardOpener(sim::simOpener(nullptr));
    ref = reinterpret_cast<void *>(0x1);
    EXPECT_EQ(clSerialInit(0, &ref), -1);
    EXPECT_EQ(ref, nullptr);
}

TEST_F(SerialInit, ConfiguredFpgaIsNotReloaded) {
    // Only the top three status bits decide; the low ones may hold anything.
    for (uint8_t status : {0xA0, 0xBB}) {
        board->clearRequests();
        board->setStatusTop(status);
        ASSERT_EQ(clSerialInit(0, &ref), 0);
        // The expected first request is the status read at index 1, returning the top bits plus
        // 0x04. So 0xBB reads as 0xA4, and the init writes follow with no load between.
        std::vector<Seen> want{{0x71, 0, 1, {static_cast<uint8_t>((status & 0xE0) | 0x04)}}};
        want.insert(want.end(), kInitWrites.begin(), kInitWrites.end());
        EXPECT_EQ(seen(board->requests()), want) << "status " << int(status) << ": " << show(seen(board->requests()));
        // 0x88 0x13 little-endian is 5000.
        EXPECT_EQ(board->reg(8), 5000);
        EXPECT_EQ(board->reg(10), 1);
        EXPECT_EQ(clSerialClose(ref), 0);
        // Nulling ref keeps TearDown from closing this handle a second time.
        ref = nullptr;
    }
}

TEST_F(SerialInit, UnconfiguredFpgaIsLoadedFromTheConfiguredFolder) {
    struct Case {
        const char *name;
        uint8_t statusTop;
        bool fromEnvironment;
    };
    for (Case c : {Case{"environment, blank FPGA", 0x00, true}, Case{"config file, wrong top bits", 0xE0, false}}) {
        board = std::make_shared<sim::SimBoard>();
        board->setStatusTop(c.statusTop);
        setBoardOpener(sim::simOpener(board));
        folder.writeBitstream(bitfile(configData(10000)));
        if (c.fromEnvironment) {
            setenv(kHapPathVariable, folder.path().c_str(), 1);
        } else {
            unsetenv(kHapPathVariable);
            // SetUp pointed the config file path into the fixture folder, so init reads this file.
            folder.writeFile("qsd640cu2.conf", "hap_path = " + folder.path() + "\n");
        }

        ASSERT_EQ(clSerialInit(0, &ref), 0) << c.name;
        std::vector<size_t> sizes;
        for (const Bytes &chunk : board->chunks()) sizes.push_back(chunk.size());
        EXPECT_EQ(sizes, (std::vector<size_t>{4096, 4096, 1808})) << c.name;
        EXPECT_TRUE(board->configured()) << c.name;
        // The serial registers are set up after the load.
        std::vector<Seen> all = seen(board->requests());
        ASSERT_GE(all.size(), kInitWrites.size());
        // Only the tail is compared, since the load's requests come first in the log.
        EXPECT_EQ(std::vector<Seen>(all.end() - static_cast<std::ptrdiff_t>(kInitWrites.size()), all.end()),
                  kInitWrites)
            << c.name << ": " << show(all);
        EXPECT_EQ(clSerialClose(ref), 0);
        ref = nullptr;
    }
}

TEST_F(SerialInit, FailsWithoutAUsableFpga) {
    struct Case {
        const char *name;
        std::function<void(HapFolder &, sim::SimBoard &)> setUp;
        bool configRequests;  // whether a load was attempted on the board
    };
    // configRequests is true only where the file parsed and the load reached the board, and then
    // the board's ready or done status made it fail.
    const Case cases[] = {
        {"no folder configured", [](HapFolder &, sim::SimBoard &) {}, false},
        {"folder without bitstream",
         [](HapFolder &f, sim::SimBoard &) { setenv(kHapPathVariable, f.path().c_str(), 1); }, false},
        {"data without sync byte",
         [](HapFolder &f, sim::SimBoard &) {
             f.writeBitstream(bitfile(Bytes{0x00, 0xFF}));
             setenv(kHapPathVariable, f.path().c_str(), 1);
         },
         false},
        {"FPGA not ready",
         [](HapFolder &f, sim::SimBoard &b) {
             f.writeBitstream(bitfile(configData(100)));
             setenv(kHapPathVariable, f.path().c_str(), 1);
             b.setReadyStatus(1);
         },
         true},
        {"configuration not accepted",
         [](HapFolder &f, sim::SimBoard &b) {
             f.writeBitstream(bitfile(configData(100)));
             setenv(kHapPathVariable, f.path().c_str(), 1);
             b.setDoneStatus(1);
         },
         true},
        {"status register unreadable", [](HapFolder &, sim::SimBoard &b) { b.failRequest(0x71, kBoardFailed); },
         false},
        {"init register write fails",
         [](HapFolder &, sim::SimBoard &b) {
             b.setStatusTop(0xA0);
             // Status 0xA0 skips the load, so the failure comes from the serial register writes
             // that follow.
             b.failRequest(0x70, kBoardGone);
         },
         false},
    };
    for (const Case &c : cases) {
        // A fresh folder and board per case with the variable unset, so each case sees only what
        // its setUp adds.
        HapFolder f;
        unsetenv(kHapPathVariable);
        board = std::make_shared<sim::SimBoard>();
        setBoardOpener(sim::simOpener(board));
        c.setUp(f, *board);
        ref = reinterpret_cast<void *>(0x1);
        EXPECT_EQ(clSerialInit(0, &ref), -1) << c.name;
        EXPECT_EQ(ref, nullptr) << c.name;
        EXPECT_EQ(anyConfigRequest(board->requests()), c.configRequests)
            << c.name << ": " << show(seen(board->requests()));
    }
}

TEST_F(SerialTransfer, WriteSendsEachByteThroughRegister15) {
    Echo echo;
    attach(echo);
    initConfigured();
    char text[] = "G 05C 0A\r";
    uint32_t size = 9;
    EXPECT_EQ(clSerialWrite(ref, text, &size, 100), 0);
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(echo.got, Bytes(text, text + 9)) << kvtest::hex(echo.got);
    std::vector<Seen> want;
    // Each byte is its own 0x70 request: the byte as value, index 15, no data stage.
    for (int i = 0; i < 9; ++i) want.push_back({0x70, static_cast<uint8_t>(text[i]), 15, {}});
    EXPECT_EQ(seen(board->requests()), want) << show(seen(board->requests()));

    char back[16] = {};
    uint32_t n = sizeof back;
    // Timeout 0 still returns what the echo has already put in the receive buffer.
    EXPECT_EQ(clSerialRead(ref, back, &n, 0), 0);
    EXPECT_EQ(std::string(back, n), std::string(text, 9));
}

TEST_F(SerialTransfer, ReadPollsOnlyForTimeoutsAbove19) {
    initConfigured();
    struct Case {
        uint32_t timeout;
        int statusReads;  // on an empty receive buffer
    };
    // Timeouts 0 and 19 read the status once. 20 and 5000 both read it 11 times on an empty
    // buffer.
    for (Case c : {Case{0, 1}, Case{19, 1}, Case{20, 11}, Case{5000, 11}}) {
        board->clearRequests();
        char buf[4] = {};
        uint32_t size = sizeof buf;
        EXPECT_EQ(clSerialRead(ref, buf, &size, c.timeout), 0) << "timeout " << c.timeout;
        EXPECT_EQ(size, 0u) << "timeout " << c.timeout;
        EXPECT_EQ(statusReads(board->requests()), c.statusReads) << "timeout " << c.timeout;
        // Nothing was taken from the data register while it was empty.
        EXPECT_EQ(board->requests().size(), static_cast<size_t>(c.statusReads)) << show(seen(board->requests()));
    }
}

TEST_F(SerialTransfer, ReadTakesWhatHasArrived) {
    initConfigured();
    struct Case {
        const char *name;
        Bytes waiting;
        uint32_t asked;
        uint32_t timeout;
        Bytes want;
    };
    const Case cases[] = {
        {"fewer than asked", {0x30, 0x78, 0x31}, 8, 0, {0x30, 0x78, 0x31}},
        {"more than asked", {0x3D, 0x3E, 0x0D}, 2, 50, {0x3D, 0x3E}},
        {"zero asked", {0x41}, 0, 0, {}},
        {"binary bytes", {0x00, 0xFF, 0x80}, 3, 20, {0x00, 0xFF, 0x80}},
    };
    for (const Case &c : cases) {
        // Empties bytes left over from the previous case, so each case starts with only its own
        // bytes waiting.
        while (board->receivePending() > 0) {
            char b;
            uint32_t one = 1;
            clSerialRead(ref, &b, &one, 0);
        }
        board->pushReceived(c.waiting);
        board->clearRequests();
        char buf[16];
        // 0x55 marks unused bytes, so anything written past the returned count shows in buf[size].
        std::memset(buf, 0x55, sizeof buf);
        uint32_t size = c.asked;
        EXPECT_EQ(clSerialRead(ref, buf, &size, c.timeout), 0) << c.name;
        EXPECT_EQ(Bytes(buf, buf + size), c.want) << c.name << ": got " << kvtest::hex(Bytes(buf, buf + size));
        EXPECT_EQ(static_cast<unsigned char>(buf[size]), 0x55) << c.name << ": wrote past the bytes read";
        EXPECT_EQ(board->receivePending(), c.waiting.size() - c.want.size()) << c.name;
        // With data waiting, a polling read stops polling at the first status read.
        if (c.timeout > 19 && c.asked > 0) {
            // E.g. 'more than asked' takes 2 bytes and reads the status 3 times.
            EXPECT_EQ(statusReads(board->requests()), static_cast<int>(c.want.size()) + 1) << c.name;
        }
    }
}

TEST_F(SerialTransfer, RemovedBoardIsReported) {
    initConfigured();
    board->pushReceived(Bytes{0x41, 0x42});
    // Bytes are left waiting to show that the read fails even with data pending.
    board->unplug();

    char text[] = "E 02\r";
    uint32_t size = 5;
    EXPECT_EQ(clSerialWrite(ref, text, &size, 0), -2);
    EXPECT_EQ(size, 0u);

    char buf[4];
    uint32_t n = sizeof buf;
    EXPECT_EQ(clSerialRead(ref, buf, &n, 100), -2);
    EXPECT_EQ(n, 0u);

    // Seeded with 7 to show that both words are zeroed on failure.
    int32_t status[2] = {7, 7};
    EXPECT_EQ(GetPortStatus(ref, status), -2);
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[1], 0);
}

TEST_F(SerialTransfer, WriteStopsAtTheFailedByte) {
    // A camera after whose third byte the data register refuses further writes.
    struct Refuser : kvsim::Device {
        void receive(uint8_t, kvsim::Output &) override {
            // Once the third byte has arrived, every later 0x70 request fails, so the fourth byte
            // is refused.
            if (++count == 3) board->failRequest(0x70, kBoardFailed);
        }
        sim::SimBoard *board = nullptr;
        int count = 0;
    } refuser;
    attach(refuser);
    // Set after attach, because attach replaces the board this pointer must reach.
    refuser.board = board.get();
    initConfigured();

    char text[] = "ABCDE";
    uint32_t size = 5;
    EXPECT_EQ(clSerialWrite(ref, text, &size, 0), -1);
    // size reports the 3 bytes that went out before the failure.
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(refuser.count, 3);
}

TEST_F(SerialTransfer, PortStatusGivesBitZero) {
    initConfigured();
    struct Case {
        int64_t word;
        int32_t rc;
        int32_t bit0;
    };
    // status[0] is bit 0 of the word: 0x3 and 0x1 give 1, while 0x2 and 0xFFFFFFFE give 0.
    // status[1] stays 0, and the kBoardFailed word makes the call return -1.
    for (Case c : {Case{0x3, 0, 1}, Case{0x1, 0, 1}, Case{0x2, 0, 0}, Case{0x0, 0, 0}, Case{0xFFFFFFFE, 0, 0},
                   Case{kBoardFailed, -1, 0}}) {
        board->setPortStatusWord(c.word);
        int32_t status[2] = {-5, -5};
        EXPECT_EQ(GetPortStatus(ref, status), c.rc) << "word " << c.word;
        EXPECT_EQ(status[0], c.bit0) << "word " << c.word;
        EXPECT_EQ(status[1], 0) << "word " << c.word;
    }
}

TEST_F(SerialTransfer, NullArgumentsAreRefused) {
    initConfigured();
    char buf[2] = {'a', 'b'};
    uint32_t size = 2;
    int32_t status[2];
    EXPECT_EQ(clSerialWrite(nullptr, buf, &size, 0), -1);
    EXPECT_EQ(clSerialWrite(ref, buf, nullptr, 0), -1);
    EXPECT_EQ(clSerialWrite(ref, nullptr, &size, 0), -1);
    EXPECT_EQ(clSerialRead(nullptr, buf, &size, 0), -1);
    EXPECT_EQ(clSerialRead(ref, nullptr, &size, 0), -1);
    EXPECT_EQ(GetPortStatus(nullptr, status), -1);
    EXPECT_EQ(GetPortStatus(ref, nullptr), -1);
    EXPECT_EQ(clSerialClose(nullptr), -1);
    // Every null argument is refused before any request reaches the board.
    EXPECT_TRUE(board->requests().empty()) << show(seen(board->requests()));
    // A zero-length transfer needs no buffer.
    size = 0;
    EXPECT_EQ(clSerialWrite(ref, nullptr, &size, 0), 0);
}
