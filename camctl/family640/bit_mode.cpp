// Output bit modes: 0 (8 bit), 2 (10 bit), 9 (8 of 10 bits, low), 10 (8 of
// 10 bits, high) and 31 (two taps), set in settings registers 0x80 and 0x81.
#include "settings_bits.h"

namespace camctl {

// Read-modify-write of the settings mode register: bits in `clear` go first, then `set` is ORed
// in, so a bit in both ends up set.
int updateSettingsMode(void *handle, unsigned clear, unsigned set) {
    int mode = kvReadReg(handle, kSettingsMode);
    if (mode < 0) return mode;
    unsigned v = (static_cast<unsigned>(mode) & ~clear) | set;
    return kvWriteReg(handle, kSettingsMode, static_cast<int>(v));
}

}  // namespace camctl

extern "C" {

// Mode 31 leaves the mode bits unchanged and writes 3 to the taps register; every other mode
// writes 1 there. The taps write comes first, so a failed mode write leaves the taps already
// changed.
int kvSetBitMode(void *handle, unsigned mode) {
    using namespace camctl;
    int current = kvReadReg(handle, kSettingsMode);
    if (current < 0) return current;
    constexpr unsigned kAll = kModeAdc10 | kModeLut8Low | kModeLut8High;
    unsigned v = static_cast<unsigned>(current);
    switch (mode) {
    case 0: v &= ~kAll; break;
    case 2: v = (v & ~kAll) | kModeAdc10; break;
    case 9: v = (v & ~kAll) | kModeLut8Low; break;
    case 10: v = (v & ~kAll) | kModeLut8High; break;
    case 31: break;
    default: return KV_ERR_INVALID_VALUE;
    }
    if (int r = kvWriteReg(handle, kSettingsTaps, mode == 31 ? 3 : 1); r < 0) return r;
    if (int r = kvWriteReg(handle, kSettingsMode, static_cast<int>(v)); r < 0) return r;
    return 0;
}

int kvReadBitMode(void *handle) {
    using namespace camctl;
    int taps = kvReadReg(handle, kSettingsTaps);
    if (taps < 0) return taps;
    // Taps bit 1, set by the 3 that mode 31 writes, is checked first; after it the LUT bits, then
    // the 10-bit bit; none set gives 0.
    if ((taps & 0x02) != 0) return 31;
    int mode = kvReadReg(handle, kSettingsMode);
    if (mode < 0) return mode;
    auto m = static_cast<unsigned>(mode);
    if ((m & (kModeLut8Low | kModeLut8High)) != 0) return 9;
    if ((m & kModeAdc10) != 0) return 2;
    return 0;
}

}  // extern "C"
