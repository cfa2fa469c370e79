// Which of the enumerated USB devices is the board to open.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace clser {

// What enumeration learnt about one USB device.
struct BoardCandidate {
    bool descriptorRead = false;  // false: the device descriptor could not be read
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint8_t boardNumber = 255;    // 255 when it could not be read
};

// Index of the first device with the board's ids whose number is `wanted`
// (any such device for kAnyBoard). Devices are looked at in order; an unreadable
// descriptor before a match ends the search without a choice.
std::optional<size_t> chooseBoard(std::span<const BoardCandidate> devices, uint8_t wanted);

}  // namespace clser
