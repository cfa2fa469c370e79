// Output bit mode (register 6 bits 2-3) and the settings expressed through it:
// ADC resolution and the LUT.
#include "context.h"
#include "bitmode_table.h"
#include "register_words.h"

using namespace camctl::f1024;

namespace {
// Register 6 bits 2-3 hold the bit-mode code; writes keep every other bit of the register.
constexpr int kBitModeMask = 0x0C;
}

extern "C" {

int kvSetBitMode(void *handle, unsigned mode) {
    // The mode is checked against the camera's depth before any register access. An unoffered mode
    // returns -860 without touching the camera.
    int code = bitModeCode(camctl::context(handle)->maxBitDepth, mode);
    if (code < 0) return code;
    int reg6 = kvReadReg(handle, kRegCharacteristic);
    if (reg6 < 0) return reg6;
    return kvWriteReg(handle, kRegCharacteristic, (reg6 & ~kBitModeMask) | code);
}

int kvReadBitMode(void *handle) {
    int reg6 = kvReadReg(handle, kRegCharacteristic);
    if (reg6 < 0) return reg6;
    // Decoding depends on depth: code 8 reads as mode 12 on an 8-bit camera but as mode 2 on a
    // 10-bit one.
    return bitModeOfCode(camctl::context(handle)->maxBitDepth, reg6 & kBitModeMask);
}

int kvSetADCResolution(void *handle, int bits) {
    switch (bits) {
    case 8: return kvSetBitMode(handle, 0);
    case 10: return kvSetBitMode(handle, 2);
    default: return KV_ERR_INVALID_VALUE;
    }
}

int kvReadADCResolution(void *handle) {
    int mode = kvReadBitMode(handle);
    switch (mode) {
    case 0: return 8;
    case 2: return 10;
    // Read errors and modes other than 0 and 2 are passed through unchanged.
    default: return mode;
    }
}

int kvSetLUT(void *handle, int mode) {
    switch (mode) {
    case 0: return kvSetBitMode(handle, 0);
    case 1: return kvSetBitMode(handle, 12);
    case 255: return kvSetBitMode(handle, 31);
    default: return KV_ERR_UNKNOWN_CASE;
    }
}

}  // extern "C"
