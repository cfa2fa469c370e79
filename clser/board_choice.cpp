/*
 * Picks the first enumerated device with the board's ids and the wanted number.
 */
#include "board_choice.h"

#include "board.h"

namespace clser {

std::optional<size_t> chooseBoard(std::span<const BoardCandidate> devices, uint8_t wanted) {
    for (size_t i = 0; i < devices.size(); ++i) {
        const BoardCandidate &d = devices[i];
        // The search stops at an unreadable descriptor, even when a matching board comes later.
        if (!d.descriptorRead) return std::nullopt;
        if (d.vendorId != kBoardVendorId || d.productId != kBoardProductId) continue;
        if (wanted == kAnyBoard || d.boardNumber == wanted) return i;
    }
    return std::nullopt;
}

}  // namespace clser
