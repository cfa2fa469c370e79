// LUT bytes in files: a LUT hex file when the name ends in ".hex", raw bytes
// otherwise; "-" is standard output for writing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvctl {

// Writes `lut` to `path`; an exit status, with the problem reported on stderr.
int writeLUTFile(const std::string &path, std::span<const uint8_t> lut);

// Reads a LUT of exactly `entries` bytes from `path`; an exit status, with the
// problem (for a file of another size: both sizes) reported on stderr.
int readLUTFile(const std::string &path, size_t entries, std::vector<uint8_t> &lut);

}  // namespace kvctl
