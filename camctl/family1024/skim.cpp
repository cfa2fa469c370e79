// Skimming: register 7 bits 5-6. Without VurIza the skim level is set on DAC
// channel 4.
#include "dac_word.h"
#include "register_words.h"

using namespace camctl::f1024;

namespace {
constexpr int kSkimShift = 5;
constexpr int kSkimMask = 0x60;
constexpr int kAnyVurIza = 0xA0;  // register 6 bits 7 and 5
constexpr unsigned kSkimDac = 0x5000;
}  // namespace

extern "C" {

int kvSetSkim(void *handle, int mode) {
    if (mode < 0 || mode > 2) return KV_ERR_INVALID_VALUE;
    int reg6 = kvReadReg(handle, kRegCharacteristic);
    if (reg6 < 0) return reg6;
    int reg7 = kvReadReg(handle, kRegSkimGain);
    if (reg7 < 0) return reg7;
    if (!(reg6 & kAnyVurIza)) {
        int r = kvSetDAC(handle, kVurIzaChannel, mode != 0 ? kSkimDac : 0);
        if (r < 0) return r;
    }
    return kvWriteReg(handle, kRegSkimGain, (reg7 & ~kSkimMask) | mode << kSkimShift);
}

int kvReadSkim(void *handle) {
    int reg7 = kvReadReg(handle, kRegSkimGain);
    if (reg7 < 0) return reg7;
    return (reg7 >> kSkimShift) & 3;
}

}  // extern "C"
