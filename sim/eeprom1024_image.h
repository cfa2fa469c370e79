// The EEPROM content a simulated 1024-family camera leaves the factory with:
// size code, saved registers, DAC defaults, mask banks, the factory copy, the
// factory ADC offsets and the 32-byte identification header at the end.
#pragma once

#include "model_table.h"

#include <array>
#include <cstdint>

namespace kvsim {

constexpr int kEepromSize1024 = 2048;
using Eeprom1024 = std::array<uint8_t, kEepromSize1024>;

// What the header at the end of the EEPROM looks like.
enum class HeaderVariant {
    Current,         // current layout with a correct check value
    Legacy,          // legacy layout (no check value, type code <= 99)
    BadCheckValue,   // current layout, check value off by one, type code > 99 at the legacy place
    Blank,           // erased EEPROM: every byte 0xFF (unknown size code)
    ZeroPixelClock,  // current layout, correct check value, PixelClock field 0
    Size4096         // size code 134: the header would lie beyond the 2048 bytes
};

// Header values of one simulated model. Every model-dependent choice the
// simulator makes is in headerValuesFor().
struct HeaderValues {
    uint16_t firmwareVersion;
    uint16_t width;
    uint16_t height;
    uint16_t pixelClock;  // units of 0.005 MHz
    uint8_t sensorTapsBits;  // taps << 4 | ADC bits
    uint8_t cameraTapsBits;  // taps << 4 | output bits (8 or 10)
    uint8_t roiFlags;
    uint8_t characteristicsFlags;
    uint8_t lutFlags;        // log2(entries) | slots << 4; 0 without a LUT
    uint8_t triggerFlags;
    uint8_t binningFlags;
    uint16_t typeCode;
    uint32_t serial;
};

HeaderValues headerValuesFor(const kvmodels::ModelRecord &model, uint32_t serial);

// The configuration base the camera firmware reloads its mask banks from: 93,
// or 89 for old firmware (the same rule the host library applies).
int configBaseFor(uint16_t typeCode, uint16_t firmwareVersion);

// Factory ADC offsets, stored at 1776..1779 and in the second memory at 3..6.
constexpr std::array<uint8_t, 4> kFactoryAdcOffsets{0x21, 0x1E, 0x24, 0x1F};

// Power-on DAC codes (10 bit) per channel; channel 4 (VurIza) starts off.
constexpr std::array<uint16_t, 8> kDefaultDacCodes{0x200, 0x1C0, 0x180, 0x0C0, 0x000, 0x140, 0x100, 0x100};

// Builds the 32 header bytes for `v` in the given variant (Blank and Size4096
// give the same bytes as Current).
std::array<uint8_t, 32> buildHeader(const HeaderValues &v, HeaderVariant variant);

// The whole EEPROM image.
Eeprom1024 buildEeprom1024(const HeaderValues &v, HeaderVariant variant);

// Header check value over bytes 0..29: bits 5..20 of the CRC-32 started from 0x0A260872.
uint16_t headerCheck(const uint8_t *header30);

}  // namespace kvsim
