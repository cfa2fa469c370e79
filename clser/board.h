// The USB2 board as the serial library sees it: vendor requests on the default
// control pipe plus the port status word. Two implementations exist: libusb for
// real hardware and a simulated board for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace clser {

// Board-layer results: a removed device and any other failure.
inline constexpr int kBoardFailed = -1;
inline constexpr int kBoardGone = -2;

// bmRequestType of the board's vendor requests (vendor type, interface recipient).
inline constexpr uint8_t kRequestOut = 0x41;
inline constexpr uint8_t kRequestIn = 0xC1;

inline constexpr uint16_t kBoardVendorId = 0x058B;
inline constexpr uint16_t kBoardProductId = 0x0242;
// Board number that matches whichever board is found first.
inline constexpr uint8_t kAnyBoard = 255;

// The 8-byte setup packet of a vendor request (length = data.size()).
struct SetupPacket {
    uint8_t requestType;
    uint8_t request;
    uint16_t value;
    uint16_t index;
};

class Board {
public:
    virtual ~Board() = default;
    // Runs one vendor request with `data` as its data stage (sent for
    // kRequestOut, filled for kRequestIn). Returns the bytes transferred, or
    // kBoardGone / kBoardFailed.
    virtual int transfer(const SetupPacket &setup, std::span<uint8_t> data) = 0;
    // The port status word (bit 0: port enabled), or kBoardGone / kBoardFailed.
    virtual int64_t portStatus() = 0;
};

// Opens the board with the given number (kAnyBoard for the first one found).
// Returns null when no such board can be opened; `error` then says why
// (kBoardFailed: none found or enumeration failed, kBoardGone: found but the
// open was refused).
using BoardOpener = std::function<std::unique_ptr<Board>(uint8_t wanted, int &error)>;

// The opener clSerialInit uses; the libusb one unless a test installed another.
const BoardOpener &boardOpener();
// Installs `opener` (an empty function restores the libusb opener).
void setBoardOpener(BoardOpener opener);

}  // namespace clser
