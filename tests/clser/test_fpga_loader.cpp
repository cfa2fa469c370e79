/*
 * Drives loadFpgaData and loadFpga against a SimBoard and checks the board's request log. A load
 * is one 0x62 request and one 0x50 ready-status request, then one 0x51 per chunk of at most 4096
 * bytes, then 0x52. The log stops at the first request that fails, and the board then counts as
 * unconfigured. loadFpga reads and parses the file first, and sends nothing when the file is
 * refused.
 */
#include "fpga_loader.h"

#include <gtest/gtest.h>

#include "bitfile.h"
#include "board_registers.h"
#include "pty_pair.h"
#include "sim_board.h"

using namespace clser;
using namespace clsertest;
using clser::sim::SimBoard;

namespace {

// Reduces the log to its request numbers in order, so a whole sequence can be compared at once.
std::vector<uint8_t> requestNumbers(const SimBoard &board) {
    std::vector<uint8_t> out;
    for (const auto &r : board.requests()) out.push_back(r.setup.request);
    return out;
}

}  // namespace

TEST(FpgaLoad, DataGoesOutInChunksOfAtMost4096) {
    struct Case {
        size_t size;
        std::vector<size_t> chunks;
    };
    // 10000 bytes split as 4096 + 4096 + 1808. Exactly 4096 stays one chunk, and 4097 leaves a
    // 1-byte tail.
    const Case cases[] = {
        {10000, {4096, 4096, 1808}},
        {4096, {4096}},
        {4097, {4096, 1}},
        {1, {1}},
    };
    for (const Case &c : cases) {
        SimBoard board;
        Bytes data = configData(c.size);
        EXPECT_EQ(loadFpgaData(board, data), 0) << c.size << " bytes";

        Bytes joined;
        std::vector<size_t> sizes;
        for (const Bytes &chunk : board.chunks()) {
            sizes.push_back(chunk.size());
            joined.insert(joined.end(), chunk.begin(), chunk.end());
        }
        EXPECT_EQ(sizes, c.chunks) << c.size << " bytes";
        // The counting pattern makes a misplaced or overlapping chunk show up when the chunks are
        // joined.
        EXPECT_TRUE(joined == data) << c.size << " bytes: the chunks do not add up to the data";

        // Expected log: 0x62, 0x50, one 0x51 per chunk, then 0x52.
        std::vector<uint8_t> want{0x62, 0x50};
        want.insert(want.end(), c.chunks.size(), 0x51);
        want.push_back(0x52);
        EXPECT_EQ(requestNumbers(board), want) << c.size << " bytes: " << kvtest::hex(requestNumbers(board));
        EXPECT_TRUE(board.configured());
    }
}

TEST(FpgaLoad, StopsAtTheFirstFault) {
    Bytes data = configData(10000);
    struct Case {
        const char *name;
        void (*setUp)(SimBoard &);
        int want;
        std::vector<uint8_t> requests;
    };
    // Each case breaks one step, and the expected log ends at that step. A non-zero ready or done
    // status comes back as the result itself, e.g. 0x0102 or 3. The done failure is seen only
    // after all three 0x51 chunks of the 10000 bytes.
    const Case cases[] = {
        {"begin refused", [](SimBoard &b) { b.failRequest(0x62, kBoardFailed); }, kBoardFailed, {0x62}},
        {"board gone", [](SimBoard &b) { b.unplug(); }, kBoardGone, {0x62}},
        {"not ready", [](SimBoard &b) { b.setReadyStatus(0x0102); }, 0x0102, {0x62, 0x50}},
        {"ready status unreadable", [](SimBoard &b) { b.failRequest(0x50, kBoardFailed); }, kBoardFailed,
         {0x62, 0x50}},
        {"chunk refused", [](SimBoard &b) { b.failRequest(0x51, kBoardGone); }, kBoardGone, {0x62, 0x50, 0x51}},
        {"done reports failure", [](SimBoard &b) { b.setDoneStatus(3); }, 3, {0x62, 0x50, 0x51, 0x51, 0x51, 0x52}},
    };
    for (const Case &c : cases) {
        // A fresh board per case, so no fault or log carries over to the next case.
        SimBoard board;
        c.setUp(board);
        EXPECT_EQ(loadFpgaData(board, data), c.want) << c.name;
        EXPECT_EQ(requestNumbers(board), c.requests) << c.name << ": " << kvtest::hex(requestNumbers(board));
        EXPECT_FALSE(board.configured()) << c.name;
    }
}

TEST(FpgaLoad, RefusedFileSendsNothing) {
    HapFolder folder;
    struct Case {
        const char *name;
        std::string path;
        int want;
    };
    // 1, 6 and 4 are the codes the test expects from loadFpga. The second file's data starts with
    // 0x00 rather than the sync byte. The third holds empty 'a', 'b' and then 'd' fields, with no
    // 'c' between them.
    const Case cases[] = {
        {"missing file", folder.path() + "/none.bit", 1},
        {"data without sync byte", folder.writeFile("nosync.bit", bitfile(Bytes{0x00, 0xFF, 0xFF})), 6},
        {"no 'c' field", folder.writeFile("noc.bit", Bytes{'a', 0, 0, 'b', 0, 0, 'd', 0, 0}), 4},
    };
    for (const Case &c : cases) {
        SimBoard board;
        EXPECT_EQ(loadFpga(board, c.path), c.want) << c.name;
        // The file is refused before the board is touched, so the log stays empty.
        EXPECT_TRUE(board.requests().empty()) << c.name << ": " << kvtest::hex(requestNumbers(board));
    }

    SimBoard board;
    std::string good = folder.writeFile("good.bit", bitfile(configData(100)));
    EXPECT_EQ(loadFpga(board, good), 0);
    // 100 bytes fit in one chunk, which must arrive unchanged.
    ASSERT_EQ(board.chunks().size(), 1u);
    EXPECT_EQ(board.chunks()[0], configData(100));
}
