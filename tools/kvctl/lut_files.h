// LUT bytes in files: a LUT hex file when the name ends in ".hex", raw bytes
// otherwise.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvctl {

class OutputFile;

// Writes `lut` to `out` (a LUT hex file when its name ends in ".hex"); an exit
// status, with the problem reported on stderr.
int writeLUTFile(OutputFile &out, std::span<const uint8_t> lut);

// Reads a LUT of exactly `entries` bytes from `path`; an exit status, with the
// problem (for a file of another size: both sizes) reported on stderr.
int readLUTFile(const std::string &path, size_t entries, std::vector<uint8_t> &lut);

}  // namespace kvctl
