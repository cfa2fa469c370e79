/*
 * Checks chooseBoard, which picks an index into a list of device candidates by vendor and product
 * id, and by board number unless kAnyBoard is wanted. nullopt means no candidate matched.
 */
#include "board_choice.h"

#include <gtest/gtest.h>

#include <vector>

#include "board.h"

using namespace clser;

namespace {

// Candidate fields in order: descriptor readable, vendor id, product id, board number. As the
// cases use it, 255 stands for a number that could not be read.
BoardCandidate board(uint8_t number) { return {true, kBoardVendorId, kBoardProductId, number}; }
BoardCandidate other() { return {true, 0x1D6B, 0x0002, 255}; }
// Per the cases, an unreadable descriptor ends the search if no match came before it.
BoardCandidate unreadable() { return {false, 0, 0, 255}; }

}  // namespace

TEST(ChooseBoard, ByIdsAndNumber) {
    struct Case {
        const char *name;
        std::vector<BoardCandidate> devices;
        uint8_t wanted;
        std::optional<size_t> want;
    };
    // Expected values are indices into devices. For example, wanted 1 among {board 3, other, board
    // 1} gives 2.
    const Case cases[] = {
        {"no devices", {}, kAnyBoard, std::nullopt},
        {"only other devices", {other(), other()}, kAnyBoard, std::nullopt},
        {"any takes the first board", {other(), board(3), board(1)}, kAnyBoard, 1},
        {"number picks its board", {board(3), other(), board(1)}, 1, 2},
        {"number not present", {board(3), board(1)}, 2, std::nullopt},
        {"same product of another vendor", {{true, 0x058C, kBoardProductId, 0}}, 0, std::nullopt},
        {"other product of the vendor", {{true, kBoardVendorId, 0x0243, 0}}, 0, std::nullopt},
        {"unreadable descriptor first", {unreadable(), board(0)}, kAnyBoard, std::nullopt},
        {"unreadable descriptor after the match", {board(0), unreadable()}, kAnyBoard, 0},
        // A board whose number could not be read counts as 255: only "any" finds it.
        {"number unreadable, any wanted", {board(255)}, kAnyBoard, 0},
        {"number unreadable, 0 wanted", {board(255)}, 0, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chooseBoard(c.devices, c.wanted), c.want) << c.name << ", wanted " << int(c.wanted);
}
