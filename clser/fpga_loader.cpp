/*
 * Drives the FPGA configuration handshake: a begin request, a ready status that must read 0, the
 * data in chunks, then a done status where 0 means configured. loadFpga has the bitstream reader
 * read and check the file before anything is sent to the board. Every step stops at its first
 * error and returns it.
 */
#include "fpga_loader.h"

#include <algorithm>
#include <array>
#include <vector>

#include "bitstream.h"
#include "board_registers.h"
#include "trace.h"

namespace clser {

namespace {

// A 16-bit status read by request 0x50 or 0x52; a board error when the read fails.
int readStatus(Board &board, BoardRequest request) {
    std::array<uint8_t, 2> status{};
    int n = board.transfer({kRequestIn, static_cast<uint8_t>(request), 0, 0}, status);
    if (n < 0) return n;
    if (n != 2) return kBoardFailed;
    // Status words arrive little-endian: bytes 0x01, 0x00 give 1.
    return status[0] | (status[1] << 8);
}

}  // namespace

int loadFpgaData(Board &board, std::span<const uint8_t> data) {
    int rc = board.transfer({kRequestOut, static_cast<uint8_t>(BoardRequest::ConfigBegin), 0, 0}, {});
    if (rc < 0) return rc;
    if (int ready = readStatus(board, BoardRequest::ConfigReady); ready != 0) {
        trace("FPGA not ready for configuration: %d\r\n", ready);
        return ready;
    }
    // The board takes the data stage from a writable buffer; one chunk is copied at a time.
    std::vector<uint8_t> chunk;
    // Empty data sends no chunks, but the done status is still requested and returned.
    for (size_t offset = 0; offset < data.size(); offset += kChunkSize) {
        // The last chunk takes the remainder: 10000 bytes go out as 4096, 4096 and 1808.
        size_t n = std::min(kChunkSize, data.size() - offset);
        chunk.assign(data.begin() + static_cast<std::ptrdiff_t>(offset),
                     data.begin() + static_cast<std::ptrdiff_t>(offset + n));
        int sent = board.transfer({kRequestOut, static_cast<uint8_t>(BoardRequest::ConfigChunk), 0, 0}, chunk);
        if (sent < 0) return sent;
        if (static_cast<size_t>(sent) != n) return kBoardFailed;
    }
    int done = readStatus(board, BoardRequest::ConfigDone);
    if (done != 0) trace("FPGA configuration failed: %d\r\n", done);
    return done;
}

int loadFpga(Board &board, const std::string &path) {
    std::vector<uint8_t> data;
    BitstreamResult r = readBitstream(path, data);
    if (r != BitstreamResult::Ok) {
        trace("bitstream %s refused: %d\r\n", path.c_str(), static_cast<int>(r));
        // The reader's results 1 to 6 are positive, so a caller can tell them apart from negative
        // board errors.
        return static_cast<int>(r);
    }
    return loadFpgaData(board, data);
}

}  // namespace clser
