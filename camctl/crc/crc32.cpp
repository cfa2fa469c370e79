/*
 * Computes a reflected CRC-32 one byte at a time from a 256-entry table built at compile time.
 */
#include "crc32.h"

#include <array>

namespace camctl {
namespace {

constexpr std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr auto kTable = makeTable();

}  // namespace

uint32_t crc32(uint32_t previous, std::span<const uint8_t> data) {
    // The inversion at both ends lets a result be passed back as previous to continue over more
    // data.
    uint32_t c = ~previous;
    for (uint8_t b : data) c = kTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return ~c;
}

}  // namespace camctl
