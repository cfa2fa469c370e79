// The board's 8- and 16-bit registers and its board number, reached through
// vendor requests 0x70, 0x71, 0x72 and 0x44.
#pragma once

#include "board.h"

namespace clser {

enum class BoardRequest : uint8_t {
    WriteReg8 = 0x70,
    ReadReg8 = 0x71,
    WriteReg16 = 0x72,
    BoardNumber = 0x44,
    ConfigBegin = 0x62,
    ConfigReady = 0x50,
    ConfigChunk = 0x51,
    ConfigDone = 0x52,
};

namespace reg {
inline constexpr uint16_t Status = 1;       // FPGA status, receive-empty bit
inline constexpr uint16_t Setting8 = 8;     // 16-bit setting, 5000 at init
inline constexpr uint16_t Enable10 = 10;    // 1 as the last init step
inline constexpr uint16_t Pulse11 = 11;     // pulsed 1 then 0 at init
inline constexpr uint16_t Clear12 = 12;
inline constexpr uint16_t Clear13 = 13;
inline constexpr uint16_t Clear14 = 14;
inline constexpr uint16_t SerialData = 15;  // write sends a byte, read takes one
}  // namespace reg

// Status register bits: the top three read 101 once the FPGA is configured.
inline constexpr uint8_t kConfiguredMask = 0xE0;
inline constexpr uint8_t kConfiguredValue = 0xA0;
inline constexpr uint8_t kReceiveEmpty = 0x04;

// 0 or a board error.
int writeReg8(Board &board, uint16_t reg, uint8_t value);
// The register value (0..255) or a board error; a reply of any length other
// than one byte counts as kBoardFailed.
int readReg8(Board &board, uint16_t reg);
// 0 or a board error; the value goes out little-endian.
int writeReg16(Board &board, uint16_t reg, uint16_t value);
// The board number (0..255) or a board error.
int readBoardNumber(Board &board);

}  // namespace clser
