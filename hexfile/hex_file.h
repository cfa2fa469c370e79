// The text hex file: writer and parser of HexImage. The writer's output parses
// back to the same bytes, serial, type code, checksum and "--" markings.
#pragma once

#include "hex_image.h"

#include <functional>
#include <iosfwd>
#include <string>

namespace kvhex {

// Receives each parser error text as it occurs.
using ErrorSink = std::function<void(const std::string &)>;

// Default file name "%04d-%08d.hex" from type code and serial.
std::string defaultFileName(uint16_t typeCode, uint32_t serial);

// The file dialog wildcard for hex files.
inline constexpr const char *kHexWildcard = "Hex files (*.hex)|*.hex";

// Writes the whole file: comment, date line, header items, empty line, data lines.
// `dateText` is the local date as the locale writes it (see localDateText()).
void writeHex(std::ostream &out, const HexImage &image, const std::string &dateText);

// Writes to `path`, replacing an existing file. False when the file cannot be
// written completely.
bool writeHexFile(const std::string &path, const HexImage &image);

// The local date in the locale's date representation.
std::string localDateText();

// Parses `in` into `image`. 0, or the code of the first error (the image is then
// partly filled). Each error text also goes to `errors`.
int parseHex(std::istream &in, HexImage &image, const ErrorSink &errors = {});

// Opens `path` and parses it; -1 when it cannot be opened.
int loadHexFile(const std::string &path, HexImage &image, const ErrorSink &errors = {});

}  // namespace kvhex
