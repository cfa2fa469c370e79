// Single-bit camera controls: sync, constant frame rate, flip, clock source,
// gain and LVDS clock inversion, and the general bit access behind them.
#include "register_words.h"

using namespace camctl::f1024;

namespace {

// One bit of one register. badValue is the error a setter returns for a value above 1. It differs
// by place: sync, constant frame rate, gain and LVDS clock inversion give KV_ERR_INVALID_VALUE,
// while flip and clock source give KV_ERR_BAD_ARGUMENT.
struct FlagPlace {
    int reg;
    unsigned bit;
    int badValue;  // what a setter argument other than 0 or 1 gives
};

// Sync, constant frame rate and flip are bits 0, 1 and 2 of the readout mode register.
// kvSetLinePause tests bit 1 to decide whether the frame time must grow.
constexpr FlagPlace kSync{kRegReadoutMode, 0, KV_ERR_INVALID_VALUE};
constexpr FlagPlace kCFR{kRegReadoutMode, 1, KV_ERR_INVALID_VALUE};
constexpr FlagPlace kFlip{kRegReadoutMode, 2, KV_ERR_BAD_ARGUMENT};
constexpr FlagPlace kClkSrc{kRegClockMode, 7, KV_ERR_BAD_ARGUMENT};
constexpr FlagPlace kGain{kRegSkimGain, 7, KV_ERR_INVALID_VALUE};
constexpr FlagPlace kLvdsClkInv{kRegCharacteristic, 1, KV_ERR_INVALID_VALUE};

// The value is checked here first, so the place's own error code wins over kvSetFlag's
// KV_ERR_BAD_ARGUMENT. Every place's bit is at most 7, so kvSetFlag's bit check always passes.
int setPlace(void *handle, const FlagPlace &p, unsigned value) {
    if (value > 1) return p.badValue;
    return kvSetFlag(handle, p.reg, p.bit, value);
}

int readPlace(void *handle, const FlagPlace &p) { return kvReadFlag(handle, p.reg, p.bit); }

}  // namespace

extern "C" {

// Read-modify-write of the whole register byte: the other seven bits are written back as read. A
// failed read returns its error before anything is written.
int kvSetFlag(void *handle, int reg, unsigned bit, unsigned value) {
    if (bit > 7 || value > 1) return KV_ERR_BAD_ARGUMENT;
    int v = kvReadReg(handle, reg);
    if (v < 0) return v;
    int updated = value ? (v | bitMask(bit)) : (v & ~bitMask(bit));
    return kvWriteReg(handle, reg, updated);
}

// Returns 0 or 1, or a negative error. For example, v = 0x06 and bit 2 give (0x06 >> 2) & 1 = 1. A
// bit above 7 gives KV_ERR_INVALID_VALUE here but KV_ERR_BAD_ARGUMENT in kvSetFlag.
int kvReadFlag(void *handle, int reg, unsigned bit) {
    if (bit > 7) return KV_ERR_INVALID_VALUE;
    int v = kvReadReg(handle, reg);
    if (v < 0) return v;
    return (v >> bit) & 1;
}

// Each setter and reader pair goes through setPlace and readPlace with one fixed place.
int kvSetSync(void *handle, unsigned value) { return setPlace(handle, kSync, value); }
int kvReadSync(void *handle) { return readPlace(handle, kSync); }
int kvSetCFR(void *handle, unsigned value) { return setPlace(handle, kCFR, value); }
int kvReadCFR(void *handle) { return readPlace(handle, kCFR); }
int kvSetFlipImage(void *handle, unsigned value) { return setPlace(handle, kFlip, value); }
int kvReadFlipImage(void *handle) { return readPlace(handle, kFlip); }
int kvSetCLKSrc(void *handle, unsigned value) { return setPlace(handle, kClkSrc, value); }
int kvReadCLKSrc(void *handle) { return readPlace(handle, kClkSrc); }
int kvSetGain(void *handle, unsigned value) { return setPlace(handle, kGain, value); }
int kvReadGain(void *handle) { return readPlace(handle, kGain); }
int kvSetLVDSClkInv(void *handle, unsigned value) { return setPlace(handle, kLvdsClkInv, value); }
int kvReadLVDSClkInv(void *handle) { return readPlace(handle, kLvdsClkInv); }

}  // extern "C"
