// Multi-register values and single-bit updates over kvReadReg/kvWriteReg.
// Wide values sit least significant byte first over consecutive registers.
#pragma once

#include "camctl.h"

#include <cstdint>

namespace camctl::f1024 {

// Registers of the timing, window and characteristic functions.
enum Reg : int {
    kRegDacLow = 8,        // DAC code bits 0-7
    kRegDacHigh = 9,       // 0x20 | channel << 2 | code bits 8-9; the write takes effect
    kRegCharacteristic = 6,  // bit 7 VurIza, bit 5 VurIza2, bits 2-3 bit mode, bit 1 LVDS clock inversion
    kRegSkimGain = 7,      // bits 5-6 skim mode, bit 7 gain
    kRegReadoutMode = 12,  // bit 0 sync, bit 1 constant frame rate, bit 2 flip, bit 3 multiple regions
    kRegClockMode = 13,    // bit 5 address preload, bit 7 clock source
    kRegExposure = 15,     // 24 bits
    kRegVurIza2Time = 18,  // 24 bits
    kRegFrameTime = 21,    // 24 bits
    kRegX0 = 24,           // 16-bit pairs, 10 bits used
    kRegY0 = 26,
    kRegX1 = 28,
    kRegY1 = 30,
    kRegLinePause = 32,
    kRegMaskBank = 47,     // 0 voltages, 1..4 the four bytes of the window masks
    kRegMaskBase = 48,     // masks 0..15 at 48..63
    kRegVurIza2Volt2 = 52, // pair 52/53 behind bank 0
    kRegVurIza2Volt1 = 56, // pair 56/57 behind bank 0
};

// An n-byte register value, or the first read error.
inline int readRegs(void *handle, int reg, int bytes) {
    int v = 0;
    for (int i = 0; i < bytes; ++i) {
        int b = kvReadReg(handle, reg + i);
        if (b < 0) return b;
        v |= b << (8 * i);
    }
    return v;
}

// Writes the low n bytes of `value`; stops at the first error.
inline int writeRegs(void *handle, int reg, int bytes, uint32_t value) {
    for (int i = 0; i < bytes; ++i) {
        int r = kvWriteReg(handle, reg + i, static_cast<int>((value >> (8 * i)) & 0xFF));
        if (r < 0) return r;
    }
    return 0;
}

inline int read24(void *handle, int reg) { return readRegs(handle, reg, 3); }
inline int write24(void *handle, int reg, uint32_t v) { return writeRegs(handle, reg, 3, v); }
inline int read16(void *handle, int reg) { return readRegs(handle, reg, 2); }
inline int write16(void *handle, int reg, uint32_t v) { return writeRegs(handle, reg, 2, v); }

// Mask of one bit of a register, for the read-modify-write helpers.
constexpr int bitMask(unsigned bit) { return 1 << bit; }

}  // namespace camctl::f1024
