// Loads the configuration bitstream into the board's FPGA.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "board.h"

namespace clser {

// Largest data stage of one bitstream chunk (request 0x51).
inline constexpr size_t kChunkSize = 4096;

// Sends configuration data: begin (0x62), ready status (0x50, must be 0), the
// data in chunks of at most kChunkSize (0x51), done status (0x52). Returns 0
// when the board reports the FPGA configured; otherwise a board error
// (negative), the non-zero ready or done status, or kBoardFailed for a chunk
// the board did not take whole.
int loadFpgaData(Board &board, std::span<const uint8_t> data);

// Reads the bitstream file at `path` and loads it. A file the reader refuses
// sends nothing and returns the reader's result (1 to 6).
int loadFpga(Board &board, const std::string &path);

}  // namespace clser
