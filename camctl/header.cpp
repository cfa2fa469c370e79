/*
 * Reads the 32-byte identification header from the end of the camera EEPROM and decides how to
 * decode it. readHeader fills ctx.header, accepts the current layout when a CRC over bytes 0..29
 * matches its stored check value, and otherwise falls back to the legacy layout when the legacy
 * type code is at most 99. headerField decodes fields only after readHeader has set
 * kFlagHeaderRead and a layout.
 */
#include "header.h"
#include "crc32.h"
#include "eeprom_layout.h"

namespace camctl {

const HeaderLayout kCurrentLayout{{{
    {0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1},
    {24, 2}, {26, 4}, {30, 2},
}}};

// Legacy offsets differ from the current ones and some repeat. The check value has offset -1, so
// headerField refuses that field for legacy headers.
const HeaderLayout kLegacyLayout{{{
    {0, 2}, {0, 2}, {2, 2}, {4, 2}, {9, 1}, {9, 1}, {6, 1}, {8, 1}, {10, 1}, {12, 1}, {7, 1},
    {29, 2}, {25, 4}, {-1, 0},
}}};

static_assert(kHeaderCrcStart == kvmodels::kHeaderCrcStart, "one CRC start for headers and hex-file checks");

int eepromSizeForCode(int code) { return kvmodels::headerEepromBytesForCode(code); }

uint16_t headerCheckValue(std::span<const uint8_t> header30) {
    // Bytes 30 and 31, where the current layout keeps the check value, are left out of the CRC.
    return static_cast<uint16_t>((crc32(kHeaderCrcStart, header30.first(30)) >> 5) & 0xFFFF);
}

uint32_t fieldValue(const HeaderLayout &layout, std::span<const uint8_t, 32> header, int field) {
    const FieldPlace &place = layout.fields[static_cast<size_t>(field)];
    uint32_t v = 0;
    // Little-endian, because the highest-offset byte is shifted in first: bytes 0x34 0x12 in a
    // width-2 field give 0x1234. A zero-width field gives 0.
    for (int i = place.width - 1; i >= 0; --i) v = (v << 8) | header[static_cast<size_t>(place.offset + i)];
    return v;
}

int readHeader(CameraContext &ctx) {
    // Cleared first so that a failed or unrecognised read leaves no earlier header readable.
    ctx.flags = 0;
    int code = kvReadEeprom(&ctx, 0);
    if (code < 0) return code;
    int size = eepromSizeForCode(code);
    if (size == 0) return KV_INVALID_HEADER;
    for (int i = 0; i < 32; ++i) {
        int b = kvReadEeprom(&ctx, static_cast<unsigned>(size - 32 + i));
        if (b < 0) return b;
        ctx.header[static_cast<size_t>(i)] = static_cast<uint8_t>(b);
    }
    std::span<const uint8_t, 32> hdr(ctx.header);
    if (headerCheckValue(hdr) == fieldValue(kCurrentLayout, hdr, kHdrCheckValue)) {
        ctx.layout = &kCurrentLayout;
        ctx.flags |= kFlagHeaderRead;
        ctx.sensorWidth = static_cast<int>(fieldValue(kCurrentLayout, hdr, kHdrWidth));
        ctx.sensorHeight = static_cast<int>(fieldValue(kCurrentLayout, hdr, kHdrHeight));
        return 0;
    }
    // This is tried only after the current-layout check fails. A legacy header still returns
    // KV_INVALID_HEADER (2), but its fields become readable through headerField.
    if (fieldValue(kLegacyLayout, hdr, kHdrTypeCode) <= 99) {
        ctx.layout = &kLegacyLayout;
        ctx.flags |= kFlagHeaderRead;
        // Legacy headers store the last pixel and line index, not the count.
        ctx.sensorWidth = static_cast<int>(fieldValue(kLegacyLayout, hdr, kHdrWidth)) + 1;
        ctx.sensorHeight = static_cast<int>(fieldValue(kLegacyLayout, hdr, kHdrHeight)) + 1;
        return KV_INVALID_HEADER;
    }
    // With no layout and the flag clear, headerField answers KV_ERR_HEADER_INVALID.
    ctx.layout = nullptr;
    return KV_INVALID_HEADER;
}

int headerField(const CameraContext &ctx, int field, uint32_t *out) {
    if ((ctx.flags & kFlagHeaderRead) == 0 || ctx.layout == nullptr) return KV_ERR_HEADER_INVALID;
    if (field < 0 || field >= kHeaderFieldCount || ctx.layout->fields[static_cast<size_t>(field)].offset < 0)
        return KV_ERR_BAD_ARGUMENT;
    *out = fieldValue(*ctx.layout, std::span<const uint8_t, 32>(ctx.header), field);
    return 0;
}

}  // namespace camctl
