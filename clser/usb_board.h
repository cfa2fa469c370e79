// The board over libusb-1.0.
#pragma once

#include "board.h"

namespace clser {

// Enumerates the USB devices, picks the board (vendor 0x058B, product 0x0242)
// with the wanted number and opens it for exclusive use. Returns null on
// failure with `error` set as BoardOpener describes; a machine where libusb
// cannot start at all simply has no board.
std::unique_ptr<Board> openUsbBoard(uint8_t wanted, int &error);

}  // namespace clser
