// The 32-byte identification header at the end of the camera EEPROM.
#pragma once

#include "context.h"

#include <array>
#include <cstdint>
#include <span>

namespace camctl {

// Header field indexes, as the property table names them.
enum HeaderField : int {
    kHdrFirmwareVersion = 0,
    kHdrWidth = 1,
    kHdrHeight = 2,
    kHdrPixelClock = 3,  // units of 0.005 MHz
    kHdrSensorTapsBits = 4,
    kHdrCameraTapsBits = 5,
    kHdrROIFlags = 6,
    kHdrCharacteristicsFlags = 7,
    kHdrLUTFlags = 8,
    kHdrTriggerFlags = 9,
    kHdrBinningFlags = 10,
    kHdrTypeCode = 11,
    kHdrSerial = 12,
    kHdrCheckValue = 13,
    kHeaderFieldCount = 14
};

struct FieldPlace {
    int offset;  // byte offset within the header; -1 when the layout lacks the field
    int width;   // bytes
};

struct HeaderLayout {
    std::array<FieldPlace, kHeaderFieldCount> fields;
};

extern const HeaderLayout kCurrentLayout;
extern const HeaderLayout kLegacyLayout;

constexpr uint32_t kHeaderCrcStart = 0x0A260872;

// EEPROM size in bytes for a size code (EEPROM byte 0), 0 for an unknown code
// or one too small to hold a header.
int eepromSizeForCode(int code);

// The check value over header bytes 0..29: bits 5..20 of the CRC-32.
uint16_t headerCheckValue(std::span<const uint8_t> header30);

// Little-endian value of a field of a 32-byte header in the given layout.
uint32_t fieldValue(const HeaderLayout &layout, std::span<const uint8_t, 32> header, int field);

// Reads EEPROM byte 0 and the header through kvReadEeprom, and chooses the layout.
// Returns 0 (current layout), 2 (legacy layout, or no usable header), or an error.
int readHeader(CameraContext &ctx);

// A header field of an open camera: 0 and *out, -892 without a readable header,
// 0x80000000 for a field the layout lacks or an index out of range.
int headerField(const CameraContext &ctx, int field, uint32_t *out);

}  // namespace camctl
