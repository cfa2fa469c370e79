#include "eeprom1024_image.h"

#include <cmath>
#include <zlib.h>

namespace kvsim {
namespace {

void put16(uint8_t *p, unsigned v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void put24(uint8_t *p, unsigned v) {
    put16(p, v);
    p[2] = static_cast<uint8_t>((v >> 16) & 0xFF);
}

void put32(uint8_t *p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

// A stored voltage / DAC word: bit 13 marks it valid, bits 10-12 the channel,
// bits 0-9 the DAC code; low byte first.
unsigned dacWord(unsigned channel, unsigned code) { return (1u << 13) | (channel << 10) | (code & 0x3FF); }

// Saved register values, indexed by register 12..33 (EEPROM 53..74).
std::array<uint8_t, 22> savedRegisters(const HeaderValues &v) {
    std::array<uint8_t, 22> r{};
    auto at = [&r](int reg) { return &r[static_cast<size_t>(reg - 12)]; };
    *at(12) = 0x00;                 // free running, no MROI
    *at(13) = 0x20;                 // address preload on
    put24(at(15), 0x002000);        // exposure ticks
    put24(at(18), 0x002000);        // VurIza2 time ticks
    put24(at(21), 0x180000);        // frame time ticks: the full sensor fits at one tap
    put16(at(24), 0);               // x0
    put16(at(26), 0);               // y0
    put16(at(28), v.width - 1u);    // x1
    put16(at(30), v.height - 1u);   // y1
    *at(32) = 8;                    // line pause
    *at(33) = 1;                    // line hopping
    return r;
}

// Mask banks 0..4 of registers 48..63. Bank 0 holds the voltage registers;
// banks 1..4 the start / end+1 bytes of the 16 window masks, all unused.
std::array<uint8_t, 80> savedBanks() {
    std::array<uint8_t, 80> b{};
    uint8_t *bank0 = b.data();
    put16(bank0 + 0, dacWord(5, kDefaultDacCodes[5]));   // 48/49 offset L
    put16(bank0 + 2, dacWord(5, kDefaultDacCodes[5]));   // 50/51 offset H
    put16(bank0 + 4, dacWord(4, 0x180));                 // 52/53 VurIza2 voltage 2
    put16(bank0 + 8, dacWord(4, 0x200));                 // 56/57 VurIza2 voltage 1
    put16(bank0 + 12, dacWord(3, kDefaultDacCodes[3]));  // 60/61 skim
    for (int m = 0; m < 16; ++m) {
        b[static_cast<size_t>(16 + m)] = 0xFF;  // start bits 0-7 of an unused mask
        b[static_cast<size_t>(32 + m)] = 0x03;  // start bits 8-9
        // end+1 bytes stay 0
    }
    return b;
}

}  // namespace

// Per-model choices. Taps follow the pixel rate: the 28 MHz models read one tap,
// the 40 MHz models two, the 80 MHz models two out of a four-tap sensor. The
// 8-bit models carry a LUT with two slots of 1024 entries (LUTFlags 0x2A); the
// 10-bit models have none. The 752 x 582 models lack line hopping.
HeaderValues headerValuesFor(const kvmodels::ModelRecord &model, uint32_t serial) {
    HeaderValues v{};
    const int depth = kvmodels::modelBitDepth(model);
    int cameraTaps = 1, sensorTaps = 1;
    if (model.clockMHz > 60.0f) {
        cameraTaps = 2;
        sensorTaps = 4;
    } else if (model.clockMHz > 30.0f) {
        cameraTaps = 2;
        sensorTaps = 2;
    }
    v.firmwareVersion = 20;
    v.width = static_cast<uint16_t>(model.width);
    v.height = static_cast<uint16_t>(model.height);
    v.pixelClock = static_cast<uint16_t>(std::lround(model.clockMHz / 0.005));
    v.sensorTapsBits = static_cast<uint8_t>(sensorTaps << 4 | 10);
    v.cameraTapsBits = static_cast<uint8_t>(cameraTaps << 4 | depth);
    v.roiFlags = model.width == 752 ? 0x04 : 0x0C;  // bit 2 MROI, bit 3 line hopping
    v.characteristicsFlags = 0x07;                 // VurIza, VurIza2, skimming
    v.lutFlags = depth == 8 ? 0x2A : 0x00;
    v.triggerFlags = 0x0F;
    v.binningFlags = 0x00;
    v.typeCode = static_cast<uint16_t>(model.typeCode);
    v.serial = serial;
    return v;
}

int configBaseFor(uint16_t typeCode, uint16_t firmwareVersion) {
    if (typeCode == 27) return 93;
    return (firmwareVersion >= 16 && firmwareVersion <= 127) ? 93 : 89;
}

uint16_t headerCheck(const uint8_t *header30) {
    // zlib's crc32() takes the previous CRC and inverts on entry and exit.
    uLong crc = crc32(0x0A260872UL, header30, 30);
    return static_cast<uint16_t>((crc >> 5) & 0xFFFF);
}

std::array<uint8_t, 32> buildHeader(const HeaderValues &v, HeaderVariant variant) {
    std::array<uint8_t, 32> h{};
    uint8_t *p = h.data();
    if (variant == HeaderVariant::Legacy) {
        // Width and height are stored as the last index; the firmware field
        // shares offset 0 with the width.
        put16(p + 0, v.width - 1u);
        put16(p + 2, v.height - 1u);
        put16(p + 4, v.pixelClock);
        p[6] = v.roiFlags;
        p[7] = v.binningFlags;
        p[8] = v.characteristicsFlags;
        p[9] = v.cameraTapsBits;
        p[10] = v.lutFlags;
        p[12] = v.triggerFlags;
        put32(p + 25, v.serial);
        put16(p + 29, v.typeCode);
        // A legacy header has no check value; make sure it does not match by chance.
        uint16_t check = headerCheck(p);
        if ((p[30] | p[31] << 8) == check) p[31] ^= 0x01;
        return h;
    }
    put16(p + 0, v.firmwareVersion);
    put16(p + 2, v.width);
    put16(p + 4, v.height);
    put16(p + 6, variant == HeaderVariant::ZeroPixelClock ? 0 : v.pixelClock);
    p[8] = v.sensorTapsBits;
    p[9] = v.cameraTapsBits;
    p[10] = v.roiFlags;
    p[11] = v.characteristicsFlags;
    p[12] = v.lutFlags;
    p[13] = v.triggerFlags;
    p[14] = v.binningFlags;
    put16(p + 24, v.typeCode);
    put32(p + 26, v.serial);
    uint16_t check = headerCheck(p);
    if (variant == HeaderVariant::BadCheckValue) {
        check = static_cast<uint16_t>(check + 1);
        put16(p + 30, check);
        // Bytes 29..30 read as the legacy type code; keep it above 99 so the
        // header is not taken for a legacy one.
        if ((p[29] | p[30] << 8) <= 99) p[29] = 0xFF;
        if (headerCheck(p) == (p[30] | p[31] << 8)) p[31] ^= 0x01;
        return h;
    }
    put16(p + 30, check);
    return h;
}

Eeprom1024 buildEeprom1024(const HeaderValues &v, HeaderVariant variant) {
    Eeprom1024 e{};
    if (variant == HeaderVariant::Blank) {
        e.fill(0xFF);
        return e;
    }
    uint8_t *p = e.data();
    p[0] = variant == HeaderVariant::Size4096 ? 134 : 6;  // 2048 bytes
    p[1] = 0x00;  // register 6
    p[2] = 0x00;  // register 7
    for (size_t i = 0; i < 4; ++i) p[3 + i] = kFactoryAdcOffsets[i];
    for (unsigned ch = 0; ch < 8; ++ch) put16(p + 21 + 4 * ch, dacWord(ch, kDefaultDacCodes[ch]));
    auto regs = savedRegisters(v);
    for (size_t i = 0; i < regs.size(); ++i) p[53 + i] = regs[i];
    auto banks = savedBanks();
    // The legacy header's firmware field is the width; the base follows it.
    uint16_t fw = variant == HeaderVariant::Legacy ? static_cast<uint16_t>(v.width - 1u) : v.firmwareVersion;
    int base = configBaseFor(v.typeCode, fw);
    for (size_t i = 0; i < banks.size(); ++i) p[static_cast<size_t>(base) + i] = banks[i];
    // Factory copy of the first 512 bytes, factory ADC offsets.
    for (size_t i = 0; i < 512; ++i) p[512 + i] = p[i];
    for (size_t i = 0; i < 4; ++i) p[1776 + i] = kFactoryAdcOffsets[i];
    auto header = buildHeader(v, variant);
    for (size_t i = 0; i < 32; ++i) p[kEepromSize1024 - 32 + i] = header[i];
    return e;
}

}  // namespace kvsim
