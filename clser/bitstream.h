// Reader of the FPGA configuration file: a header of keyed fields 'a' to 'd'
// with 2-byte big-endian lengths, then 'e' with a 4-byte big-endian length and
// the configuration data, which starts with the sync byte 0xFF.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace clser {

enum class BitstreamResult : int {
    Ok = 0,
    CannotOpen = 1,
    NoFieldA = 2,  // no 'a' at all, or its field runs past the end
    NoFieldB = 3,
    NoFieldC = 4,
    NoFieldD = 5,
    BadData = 6,   // 'e' missing, data shorter than its length, or no 0xFF first
};

// Finds the configuration data inside the file image `file`; on Ok, `data`
// views the bytes within `file`.
BitstreamResult parseBitstream(std::span<const uint8_t> file, std::span<const uint8_t> &data);

// Reads the file at `path` and keeps only its configuration data in `data`.
BitstreamResult readBitstream(const std::string &path, std::vector<uint8_t> &data);

}  // namespace clser
