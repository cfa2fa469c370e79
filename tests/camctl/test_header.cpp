// The EEPROM header: check value, layouts, reading through kvReadEeprom.
#include "context.h"
#include "fake_family.h"
#include "header.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace {

// Writes a current-layout header with a correct check value at the end of a
// 2048-byte EEPROM (size code 6).
void putCurrentHeader(uint16_t width, uint16_t height, uint16_t clock, uint16_t type, uint32_t serial) {
    // Size code 6 in byte 0 stands for 2048 bytes, so the 32-byte header sits at 2016..2047. Its
    // 16-bit fields are little-endian, and the check value over header bytes 0..29 goes in bytes
    // 30..31.
    fake::eeprom.fill(0);
    fake::eeprom[0] = 6;
    fake::eepromSize = 2048;
    uint8_t *h = &fake::eeprom[2048 - 32];
    auto put16 = [&](int off, uint16_t v) { h[off] = v & 0xFF; h[off + 1] = v >> 8; };
    put16(0, 20);
    put16(2, width);
    put16(4, height);
    put16(6, clock);
    h[8] = 0x10;
    h[9] = 0x18;
    // Byte 12 is what headerField returns for kHdrLUTFlags, 0x2A in CurrentLayoutIsTakenAsStored.
    h[12] = 0x2A;
    put16(24, type);
    // The serial takes bytes 26..29, least significant byte first.
    for (int i = 0; i < 4; ++i) h[26 + i] = (serial >> (8 * i)) & 0xFF;
    put16(30, camctl::headerCheckValue(std::span<const uint8_t>(h, 30)));
}

}  // namespace

TEST(HeaderCheckValue, IsBitsFiveToTwentyOfTheCommonCrc32) {
    std::vector<uint8_t> samples[] = {std::vector<uint8_t>(30, 0), std::vector<uint8_t>(30, 0xFF), {}};
    for (int i = 0; i < 30; ++i) samples[2].push_back(static_cast<uint8_t>(i * 37 + 1));
    for (const auto &s : samples) {
        // zlib's crc32 runs over the 30 bytes from a fixed start value, and headerCheckValue must
        // equal bits 5..20 of the result. The samples are all zeros, all 0xFF, and bytes i × 37 +
        // 1 truncated to eight bits.
        uLong z = ::crc32(0x0A260872UL, s.data(), 30);
        EXPECT_EQ(camctl::headerCheckValue(s), (z >> 5) & 0xFFFF);
    }
}

// For 256 to 2048 bytes each size has two codes, n and n + 127 (3 and 130 both give 256). 4096 has
// only 134, and every other code gives 0.
TEST(EepromSize, CodesMapToSizes) {
    struct Case {
        int code, size;
    } cases[] = {{3, 256}, {130, 256}, {4, 512}, {131, 512}, {5, 1024}, {132, 1024},
                 {6, 2048}, {133, 2048}, {134, 4096}, {0, 0}, {1, 0}, {2, 0}, {7, 0}, {0xFF, 0}};
    for (auto c : cases) EXPECT_EQ(camctl::eepromSizeForCode(c.code), c.size) << "code " << c.code;
}

TEST(ReadHeader, CurrentLayoutIsTakenAsStored) {
    putCurrentHeader(1024, 1024, 8000, 27, 4711);
    camctl::CameraContext ctx(1);
    // readHeader replaces the flags rather than adding to them, so 0x20 is gone and only
    // kFlagHeaderRead remains.
    ctx.flags = 0x20;  // cleared by the read
    EXPECT_EQ(camctl::readHeader(ctx), 0);
    EXPECT_EQ(ctx.flags, camctl::kFlagHeaderRead);
    EXPECT_EQ(ctx.layout, &camctl::kCurrentLayout);
    EXPECT_EQ(ctx.sensorWidth, 1024);
    EXPECT_EQ(ctx.sensorHeight, 1024);
    uint32_t v = 0;
    EXPECT_EQ(camctl::headerField(ctx, camctl::kHdrSerial, &v), 0);
    EXPECT_EQ(v, 4711u);
    EXPECT_EQ(camctl::headerField(ctx, camctl::kHdrPixelClock, &v), 0);
    EXPECT_EQ(v, 8000u);
    EXPECT_EQ(camctl::headerField(ctx, camctl::kHdrLUTFlags, &v), 0);
    EXPECT_EQ(v, 0x2Au);
}

// Width and height are stored minus one in bytes 0..3 and the type code in bytes 29..30. Byte 31
// makes the current-layout check fail, so readHeader falls back to the legacy layout. It reports
// KV_INVALID_HEADER but still sets the flag and the layout, and it adds one to width and height:
// 1023 + 1 = 1024 and 127 + 1 = 128.
TEST(ReadHeader, LegacyLayoutAddsOneToWidthAndHeight) {
    fake::eeprom.fill(0);
    fake::eeprom[0] = 6;
    uint8_t *h = &fake::eeprom[2048 - 32];
    h[0] = 1023 & 0xFF; h[1] = 1023 >> 8;   // width - 1
    h[2] = 127; h[3] = 0;                   // height - 1
    h[29] = 12; h[30] = 0;                  // legacy type code
    h[31] = 0x5A;                           // spoils any current-layout check value
    camctl::CameraContext ctx(1);
    EXPECT_EQ(camctl::readHeader(ctx), KV_INVALID_HEADER);
    EXPECT_EQ(ctx.flags, camctl::kFlagHeaderRead);
    EXPECT_EQ(ctx.layout, &camctl::kLegacyLayout);
    EXPECT_EQ(ctx.sensorWidth, 1024);
    EXPECT_EQ(ctx.sensorHeight, 128);
    uint32_t v = 0;
    EXPECT_EQ(camctl::headerField(ctx, camctl::kHdrTypeCode, &v), 0);
    EXPECT_EQ(v, 12u);
    // The legacy layout has no check-value field, so headerField refuses it with a bad-argument
    // error.
    EXPECT_EQ(camctl::headerField(ctx, camctl::kHdrCheckValue, &v), KV_ERR_BAD_ARGUMENT) << "legacy has none";
}

TEST(ReadHeader, UnusableHeadersGiveTwoWithoutTheFlag) {
    camctl::CameraContext ctx(1);
    uint32_t v = 0;

    putCurrentHeader(1024, 1024, 8000, 27, 1);
    // Bytes 29..30 now read 0x01FF. That spoils the check value and is a legacy type code above
    // 99, so both layouts fail: the flag stays clear and header fields report an invalid header.
    fake::eeprom[2048 - 32 + 29] = 0xFF;  // bad check value, legacy type code 0xFF.. > 99
    fake::eeprom[2048 - 32 + 30] = 0x01;
    EXPECT_EQ(camctl::readHeader(ctx), KV_INVALID_HEADER);
    EXPECT_EQ(ctx.flags & camctl::kFlagHeaderRead, 0u);
    EXPECT_EQ(camctl::headerField(ctx, camctl::kHdrSerial, &v), KV_ERR_HEADER_INVALID);

    // eepromReads counts calls to kvReadEeprom. An unknown size code in byte 0 stops the read
    // after that single call.
    fake::eeprom[0] = 0xFF;  // blank EEPROM: unknown size code
    fake::eepromReads = 0;
    EXPECT_EQ(camctl::readHeader(ctx), KV_INVALID_HEADER);
    EXPECT_EQ(fake::eepromReads, 1) << "nothing read past the size code";
}

TEST(ReadHeader, EepromErrorsPassUp) {
    putCurrentHeader(1024, 1024, 8000, 27, 1);
    // Code 134 puts the header at 4096 - 32 = 4064, which is at or above the fake size of 2048.
    // kvReadEeprom therefore returns KV_ERR_EEPROM_ADDRESS, and readHeader passes it up unchanged.
    fake::eeprom[0] = 134;  // 4096 bytes: header beyond the byte access limit
    camctl::CameraContext ctx(1);
    EXPECT_EQ(camctl::readHeader(ctx), KV_ERR_EEPROM_ADDRESS);
}
