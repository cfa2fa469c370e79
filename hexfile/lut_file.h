// LUT files: hex files whose data are the LUT bytes from address 0 and whose
// only header item is "% Type : LUT 1/<entries>".
#pragma once

#include "hex_file.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvhex {

// The file's entry count differs from the LUT it is read for.
inline constexpr int kErrLutSize = -1024;

// Writes `bytes` as a LUT file at `path`, replacing an existing file: 0, or -1
// when the file cannot be written completely.
int WriteLUTHexFile(const std::string &path, const uint8_t *bytes, size_t count);

// Reads the LUT file at `path` for a LUT of `entries` bytes. 0 with `lut`
// holding the bytes (those the file does not give read as 0xFF), or the
// parser's code; a file of another size is refused with kErrLutSize and a
// message giving both sizes. `lut` is left alone on any error.
int ReadLUTHexFile(const std::string &path, size_t entries, std::vector<uint8_t> &lut,
                   const ErrorSink &errors = {});

// True when `path` names a hex file: it ends in ".hex" (any case).
bool isHexFileName(const std::string &path);

}  // namespace kvhex
