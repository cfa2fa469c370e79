// The camera EEPROM's size codes and the place of its identification header:
// one table for the camera library, the hex-file checks and the GUI.
// Header-only, so the library and the programs share it without a link.
#pragma once

#include <array>
#include <cstdint>

namespace kvmodels {

struct EepromSizeCode {
    int code;   // EEPROM byte 0
    int bytes;  // EEPROM size
};

// Codes 1 and 2 name EEPROMs too small to hold the settings and the header;
// codes from 130 up are the same sizes as 3..6 written by newer firmware.
inline constexpr std::array<EepromSizeCode, 11> kEepromSizeCodes{{
    {1, 64}, {2, 128}, {3, 256}, {4, 512}, {5, 1024}, {6, 2048},
    {130, 256}, {131, 512}, {132, 1024}, {133, 2048}, {134, 4096},
}};

// Smallest EEPROM that holds the saved settings and the header.
inline constexpr int kSmallestHeaderEeprom = 256;

// Byte access to the EEPROM reaches addresses 0..2047 only.
inline constexpr int kEepromAccessLimit = 2048;

// The identification header fills the last 32 bytes.
inline constexpr int kHeaderBytes = 32;
// Current layout: 16-bit check value at header offset 30, over bytes 0..29,
// from a CRC-32 whose running value starts at this number.
inline constexpr int kHeaderCheckOffset = 30;
inline constexpr uint32_t kHeaderCrcStart = 0x0A260872;
// Legacy layout: no check value; its 16-bit type code at offset 29 is at most 99.
inline constexpr int kLegacyTypeCodeOffset = 29;
inline constexpr uint32_t kLegacyLastTypeCode = 99;
// Current layout: type code (16 bit) at 24, serial (32 bit) at 26.
inline constexpr int kHeaderTypeCodeOffset = 24;
inline constexpr int kHeaderSerialOffset = 26;

// Bytes of the EEPROM for a size code, 0 for a code the table lacks.
constexpr int eepromBytesForCode(int code) {
    for (const auto &e : kEepromSizeCodes)
        if (e.code == code) return e.bytes;
    return 0;
}

// Bytes for a size code of an EEPROM that carries a header, 0 otherwise.
constexpr int headerEepromBytesForCode(int code) {
    int bytes = eepromBytesForCode(code);
    return bytes >= kSmallestHeaderEeprom ? bytes : 0;
}

}  // namespace kvmodels
