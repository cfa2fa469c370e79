// An EEPROM (or LUT) image as carried by a hex file: one data byte and one flag
// byte per address, plus the serial, type code and checksum of the header lines.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvhex {

// Per-address flags.
enum : uint8_t {
    kToRead = 0x1,    // still to be read from the camera (dump) or given in the file (load)
    kToWrite = 0x2,   // still to be written to the camera
    kAlsoRead = 0x4,  // read as well, whatever the ranges say
    kOutside = 0x8,   // outside the dumped ranges: printed as "--"
};

// Parser and programming codes.
enum : int {
    kErrOpen = -1,
    kErrNoData = -1019,     // end of file before the first data line
    kErrNoSize = -1020,     // no (or an unusable) "EEPROMSize"/"Type" header
    kErrBadEntry = -1021,   // bad EOL or illegal value
    kErrBadAddress = -1022, // address outside the image
    kErrBadLine = -1023,    // no ':' or unreadable address
};

// Inclusive address range of a dump.
struct AddressRange {
    unsigned first;
    unsigned last;
};

struct HexImage {
    uint32_t size = 0;
    std::vector<uint8_t> data;   // erased bytes read as 0xFF
    std::vector<uint8_t> flags;
    uint32_t serial = 0;
    uint16_t typeCode = 0;
    uint32_t checksum = 0;
    bool lut = false;  // written with "% Type : LUT 1/<size>" as the only header item

    // Allocates `bytes` addresses, all 0xFF with no flags.
    void resize(uint32_t bytes);
};

// CRC-32 of the image bytes, seeded with the camera serial (zlib convention:
// the running value is inverted before and after).
uint32_t hexChecksum(uint32_t serial, std::span<const uint8_t> bytes);

// Recomputes image.checksum from its serial and data.
void updateChecksum(HexImage &image);

// True when the stored checksum matches the data seeded with the stored serial.
bool verify(const HexImage &image);

// Marks every address "outside", then the given ranges (clipped to the image) as
// "to be read" and inside.
void markRanges(HexImage &image, std::span<const AddressRange> ranges);

}  // namespace kvhex
