/*
 * Checks whether programming an EEPROM image would leave the camera able to open again, and words
 * each problem as one sentence. structureProblems runs its checks in a fixed order: consistent
 * buffers, size against the limit, the size code at byte 0, then the header in the last
 * kHeaderBytes addresses. Only bytes flagged kToWrite count. cameraEepromBytes reads the camera's
 * own byte 0 to supply the cameraBytes argument, and structureMessage joins the problems into one
 * text.
 */
#include "image_structure.h"

#include "crc32.h"
#include "eeprom_transfer.h"
#include "eeprom_layout.h"
#include "model_table.h"

#include <algorithm>
#include <cstdio>

namespace kvhex {

namespace {

using namespace kvmodels;

std::string format(const char *fmt, auto... args) {
    char buf[200];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// Reads a little-endian value: the byte at at+width-1 ends up most significant, so the bytes 0x34,
// 0x12 with width 2 give 0x1234.
uint32_t le(const HexImage &image, uint32_t at, int width) {
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | image.data[at + static_cast<uint32_t>(i)];
    return v;
}

bool writes(const HexImage &image, uint32_t address) { return (image.flags[address] & kToWrite) != 0; }

// Problems of the header the image gives in full at `base`.
void checkHeader(const HexImage &image, uint32_t base, std::vector<std::string> &problems) {
    std::span<const uint8_t> header(image.data.data() + base, kHeaderBytes);
    // A current-layout header passes when the value computed over its first 30 bytes equals the
    // 16-bit value stored at kHeaderCheckOffset.
    if (headerCheckValue(header) == le(image, base + kHeaderCheckOffset, 2)) return;
    uint32_t legacyType = le(image, base + kLegacyTypeCodeOffset, 2);
    // Otherwise it may still be a legacy header. Its type code must lie in the legacy range and be
    // known to lookupModel, which reports typeCode 0 for an unknown one.
    if (legacyType <= kLegacyLastTypeCode && lookupModel(legacyType).typeCode != 0) return;
    problems.push_back(format("the header at 0x%03X has no valid check value, and its legacy type code %u is "
                              "not a known camera's",
                              static_cast<unsigned>(base), static_cast<unsigned>(legacyType)));
}

}  // namespace

uint16_t headerCheckValue(std::span<const uint8_t> header30) {
    // Keeps bits 5 to 20 of the seeded CRC-32 as the 16-bit check value.
    return static_cast<uint16_t>((camctl::crc32(kHeaderCrcStart, header30.first(30)) >> 5) & 0xFFFF);
}

std::vector<std::string> structureProblems(const HexImage &image, int cameraBytes) {
    std::vector<std::string> problems;
    // Later checks index data and flags by address, so inconsistent buffers end the check here.
    if (image.size == 0 || image.data.size() != image.size || image.flags.size() != image.size) {
        problems.push_back("the file holds no EEPROM bytes");
        return problems;
    }
    // With a camera size of 0 the access limit alone bounds the size; otherwise the smaller of the
    // two does.
    int limit = cameraBytes > 0 ? std::min(cameraBytes, kEepromAccessLimit) : kEepromAccessLimit;
    if (image.size > static_cast<uint32_t>(limit))
        problems.push_back(format("the file holds %u bytes, more than the camera's EEPROM of %d bytes",
                                  static_cast<unsigned>(image.size), limit));

    bool sizeCode = writes(image, 0);
    if (sizeCode) {
        int code = image.data[0];
        // A result of 0 means the code names no EEPROM with a header.
        int bytes = headerEepromBytesForCode(code);
        if (bytes == 0)
            problems.push_back(format("byte 0 holds 0x%02X, which is no EEPROM size code", code));
        else if (static_cast<uint32_t>(bytes) != image.size)
            problems.push_back(format("byte 0 holds size code 0x%02X, which means %d bytes, but the file holds %u",
                                      code, bytes, static_cast<unsigned>(image.size)));
    }

    // Without room for a header there is nowhere to look for one; this is only reported when byte
    // 0 is written.
    if (image.size < static_cast<uint32_t>(kHeaderBytes)) {
        if (sizeCode) problems.push_back("the file is too short to hold the header");
        return problems;
    }
    uint32_t base = image.size - kHeaderBytes;
    int given = 0;
    // Counting the written header bytes tells none, some and all apart.
    for (uint32_t a = base; a < image.size; ++a) given += writes(image, a) ? 1 : 0;
    if (given == 0) {
        // The camera keeps its header where its old size code put it.
        if (sizeCode && cameraBytes > 0 && static_cast<uint32_t>(cameraBytes) != image.size)
            problems.push_back(format("byte 0 changes the EEPROM size from %d to %u bytes without a header there",
                                      cameraBytes, static_cast<unsigned>(image.size)));
        return problems;
    }
    if (given < kHeaderBytes)
        problems.push_back(format("the file gives only %d of the %d header bytes at 0x%03X", given, kHeaderBytes,
                                  static_cast<unsigned>(base)));
    else
        checkHeader(image, base, problems);
    if (!sizeCode) problems.push_back("the file gives the header but not the size code at byte 0");
    return problems;
}

int cameraEepromBytes(EepromPort &camera) {
    int code = camera.readByte(0);
    // A negative read result means a failed read, which counts as the unknown size 0.
    int bytes = code < 0 ? 0 : headerEepromBytesForCode(code);
    // A size beyond byte access is a damaged code, not the camera's size.
    return bytes <= kEepromAccessLimit ? bytes : 0;
}

std::string structureMessage(const std::vector<std::string> &problems) {
    std::string text = "This hex file does not hold a sound EEPROM image:";
    for (const auto &p : problems) text += "\n- " + p;
    return text;
}

}  // namespace kvhex
