// The eight reference voltages of the sensor DAC and their power-on defaults.
#include "context.h"
#include "dac_word.h"
#include "register_words.h"

using namespace camctl::f1024;

namespace {

constexpr unsigned kDefaultsBase = 21;  // EEPROM word of channel c at 21 + 4c
constexpr int kVurIza2Bit = 5;          // register 6

int writeDacWord(void *handle, unsigned channel, unsigned value) {
    DacWord w = dacWord(channel, value);
    int r = kvWriteReg(handle, kRegDacLow, w.low);
    if (r < 0) return r;
    return kvWriteReg(handle, kRegDacHigh, w.high);
}

}  // namespace

extern "C" {

int kvSetDAC(void *handle, unsigned channel, unsigned value) {
    if (channel >= kDacChannels) return KV_ERR_EEPROM_ADDRESS;
    if (value > kDacValueMax) return KV_ERR_INVALID_VALUE;
    if (!(camctl::context(handle)->flags & camctl::kFlagVurIza2On)) return writeDacWord(handle, channel, value);

    // With VurIza2 on, channel 4 follows the two VurIza2 voltages; the
    // characteristic is paused while the DAC word is latched.
    int reg6 = kvReadReg(handle, kRegCharacteristic);
    if (reg6 < 0) return reg6;
    int r = kvWriteReg(handle, kRegCharacteristic, reg6 & ~bitMask(kVurIza2Bit));
    if (r < 0) return r;
    int result = writeDacWord(handle, channel, value);
    // Restored even after a failed DAC write, so VurIza2 is not left off.
    r = kvWriteReg(handle, kRegCharacteristic, reg6);
    return result < 0 ? result : r;
}

int kvReadDACDefaults(void *handle, int channel) {
    if (channel < 0 || static_cast<unsigned>(channel) >= kDacChannels) return KV_ERR_EEPROM_ADDRESS;
    unsigned addr = kDefaultsBase + 4 * static_cast<unsigned>(channel);
    int lo = kvReadEeprom(handle, addr);
    if (lo < 0) return lo;
    int hi = kvReadEeprom(handle, addr + 1);
    if (hi < 0) return hi;
    return ((hi << 8 | lo) & 0x3FF) << 6;
}

}  // extern "C"
