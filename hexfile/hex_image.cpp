#include "hex_image.h"

#include "crc32.h"

#include <algorithm>

namespace kvhex {

void HexImage::resize(uint32_t bytes) {
    size = bytes;
    data.assign(bytes, 0xFF);
    flags.assign(bytes, 0);
}

uint32_t hexChecksum(uint32_t serial, std::span<const uint8_t> bytes) {
    // The camera serial is the running CRC's start value, so a file only
    // verifies for the camera it was dumped from.
    return camctl::crc32(serial, bytes);
}

void updateChecksum(HexImage &image) { image.checksum = hexChecksum(image.serial, image.data); }

bool verify(const HexImage &image) {
    return image.data.size() == image.size && hexChecksum(image.serial, image.data) == image.checksum;
}

void markRanges(HexImage &image, std::span<const AddressRange> ranges) {
    for (auto &f : image.flags) f |= kOutside;
    for (const auto &r : ranges) {
        if (r.first >= image.size) continue;
        unsigned last = std::min<unsigned>(r.last, image.size - 1);
        for (unsigned a = r.first; a <= last; ++a) {
            image.flags[a] &= static_cast<uint8_t>(~kOutside);
            image.flags[a] |= kToRead;
        }
    }
}

}  // namespace kvhex
