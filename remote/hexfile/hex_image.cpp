/*
 * Holds a hex image's bytes, per-byte flags, size, serial and checksum. The checksum is the
 * table-driven reflected CRC-32 over the data, started from the complement of the serial instead
 * of all ones. markRanges sets the flags that decide which bytes are to be read.
 */
#include "hex_image.h"

#include <array>
#include <algorithm>

namespace kvhex {

namespace {

// Table of the reflected polynomial 0xEDB88320, built at compile time.
constexpr std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // Each table entry is its index shifted eight times through the polynomial.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}

constexpr auto kTable = makeTable();

}  // namespace

void HexImage::resize(uint32_t bytes) {
    size = bytes;
    // Resizing discards the old contents: bytes become 0xFF and all flags are cleared.
    data.assign(bytes, 0xFF);
    flags.assign(bytes, 0);
}

uint32_t hexChecksum(uint32_t serial, std::span<const uint8_t> bytes) {
    uint32_t c = ~serial;
    for (uint8_t b : bytes) c = kTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return ~c;
}

void updateChecksum(HexImage &image) { image.checksum = hexChecksum(image.serial, image.data); }

bool verify(const HexImage &image) {
    // The length check comes first, so data of the wrong size fails even before the checksum is
    // compared.
    return image.data.size() == image.size && hexChecksum(image.serial, image.data) == image.checksum;
}

void markRanges(HexImage &image, std::span<const AddressRange> ranges) {
    // Every byte first gets kOutside, and each range then clears it and sets kToRead over
    // first..last inclusive. Other flag bits, and kToRead from earlier calls, are kept.
    for (auto &f : image.flags) f |= kOutside;
    for (const auto &r : ranges) {
        if (r.first >= image.size) continue;
        // Clamps the range end: with size 100, range 90..200 covers 90..99. A range starting at or
        // beyond size is skipped, so size 0 never reaches size - 1.
        unsigned last = std::min<unsigned>(r.last, image.size - 1);
        for (unsigned a = r.first; a <= last; ++a) {
            image.flags[a] &= static_cast<uint8_t>(~kOutside);
            image.flags[a] |= kToRead;
        }
    }
}

}  // namespace kvhex
