/*
 * Turns register and board-number access into single vendor control transfers. An 8-bit write
 * carries its value in the setup packet's value field with no data stage, while a 16-bit write
 * sends a two-byte data stage. Reads expect exactly one byte back, and negative board errors pass
 * through unchanged.
 */
#include "board_registers.h"

#include <array>

namespace clser {

namespace {

SetupPacket out(BoardRequest request, uint16_t value, uint16_t index) {
    return {kRequestOut, static_cast<uint8_t>(request), value, index};
}

SetupPacket in(BoardRequest request, uint16_t index) {
    return {kRequestIn, static_cast<uint8_t>(request), 0, index};
}

// One byte read from the board; a short or long reply is a failure.
int readByte(Board &board, const SetupPacket &setup) {
    std::array<uint8_t, 1> byte{};
    int n = board.transfer(setup, byte);
    if (n < 0) return n;
    // A zero-byte reply would otherwise return the buffer's initial 0 as if it were the register
    // value.
    if (n != 1) return kBoardFailed;
    return byte[0];
}

}  // namespace

int writeReg8(Board &board, uint16_t reg, uint8_t value) {
    int n = board.transfer(out(BoardRequest::WriteReg8, value, reg), {});
    return n < 0 ? n : 0;
}

int readReg8(Board &board, uint16_t reg) {
    return readByte(board, in(BoardRequest::ReadReg8, reg));
}

int writeReg16(Board &board, uint16_t reg, uint16_t value) {
    // Low byte first: 5000 (0x1388) goes out as 0x88, 0x13.
    std::array<uint8_t, 2> data{static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
    int n = board.transfer(out(BoardRequest::WriteReg16, 0, reg), data);
    if (n < 0) return n;
    return n == 2 ? 0 : kBoardFailed;
}

int readBoardNumber(Board &board) {
    return readByte(board, in(BoardRequest::BoardNumber, 0));
}

}  // namespace clser
