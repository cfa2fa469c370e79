// The linear-logarithmic characteristic (VurIza) and its two-voltage variant
// VurIza2: register 6 bits 7 and 5, DAC channel 4, the two VurIza2 voltages
// behind mask bank 0 and the VurIza2 time register.
#include "context.h"
#include "dac_word.h"
#include "register_words.h"
#include "ticks.h"

#include <cmath>

namespace camctl::f1024 {
namespace {

constexpr int kVurIzaOn = 0x80;
constexpr int kVurIza2On = 0x20;
constexpr int kSkimMask = 0x60;     // register 7 bits 5-6
// Channel-4 value that kvSetVurIza restores when it switches VurIza off while either skim bit in
// register 7 is set.
constexpr unsigned kSkimDac = 0x5000;

// VurIza is always switched off before VurIza2 changes, so the two never
// drive channel 4 together.
int switchVurIza2(void *handle, bool on) {
    CameraContext &ctx = *context(handle);
    int reg6 = kvReadReg(handle, kRegCharacteristic);
    if (reg6 < 0) return reg6;
    // The first write clears only bit 7, so VurIza is off before the second write touches bit 5;
    // both writes start from the one read of register 6.
    int r = kvWriteReg(handle, kRegCharacteristic, reg6 & ~kVurIzaOn);
    if (r < 0) return r;
    if (on) {
        // The handle flag is set together with bit 5, and VurIza stays cleared in the written
        // value.
        ctx.flags |= kFlagVurIza2On;
        return kvWriteReg(handle, kRegCharacteristic, (reg6 & ~kVurIzaOn) | kVurIza2On);
    }
    ctx.flags &= ~kFlagVurIza2On;
    return kvWriteReg(handle, kRegCharacteristic, reg6 & ~(kVurIzaOn | kVurIza2On));
}

// Voltage 1 to pair 56/57 and voltage 2 to pair 52/53, as channel-4 words.
int writeVurIza2Voltages(void *handle, unsigned volt1, unsigned volt2) {
    DacWord w1 = dacWord(kVurIzaChannel, volt1);
    DacWord w2 = dacWord(kVurIzaChannel, volt2);
    const int writes[4][2] = {{kRegVurIza2Volt1, w1.low},
                              {kRegVurIza2Volt1 + 1, w1.high},
                              {kRegVurIza2Volt2, w2.low},
                              {kRegVurIza2Volt2 + 1, w2.high}};
    // Each voltage takes two consecutive registers, low part first; the first failing write ends
    // the loop, and the registers after it are not written.
    for (const auto &w : writes) {
        int r = kvWriteReg(handle, w[0], w[1]);
        if (r < 0) return r;
    }
    return 0;
}

// Out-of-range VurIza2 arguments are pulled into range and reported with 1.
struct VurIza2Args {
    unsigned volt1, volt2;
    double compression;  // percent, 0..100
    // 1 when any argument was pulled into range; otherwise it stays 0 from the
    // value-initialisation in vurIza2Args.
    int note;
};

// Negative voltages become 0 and larger ones kDacValueMax; `note` is only ever set, so a second
// call cannot clear what the first reported.
unsigned clipVoltage(int v, int *note) {
    if (v < 0 || static_cast<unsigned>(v) > kDacValueMax) {
        *note = 1;
        return v < 0 ? 0 : kDacValueMax;
    }
    return static_cast<unsigned>(v);
}

VurIza2Args vurIza2Args(int volt1, int volt2, float compression) {
    VurIza2Args a{};
    a.volt1 = clipVoltage(volt1, &a.note);
    a.volt2 = clipVoltage(volt2, &a.note);
    a.compression = compression;
    // The negated test also catches NaN, for which both comparisons are false: NaN becomes 0, and
    // other values are clamped, e.g. 150 → 100 and -5 → 0.
    if (!(compression >= 0.0f && compression <= 100.0f)) {
        a.note = 1;
        a.compression = std::isnan(compression) ? 0.0 : std::clamp(double{compression}, 0.0, 100.0);
    }
    return a;
}

}  // namespace
}  // namespace camctl::f1024

using namespace camctl::f1024;

extern "C" {

int kvSetVurIza(void *handle, int value) {
    int r = switchVurIza2(handle, false);
    if (r < 0) return r;
    // Register 6 is read again after switchVurIza2, so the writes below start from the value with
    // bits 7 and 5 cleared.
    int reg6 = kvReadReg(handle, kRegCharacteristic);
    if (reg6 < 0) return reg6;
    if (value != 0) {
        r = kvWriteReg(handle, kRegCharacteristic, reg6 | kVurIzaOn);
        if (r < 0) return r;
        r = kvSetDAC(handle, kVurIzaChannel, static_cast<unsigned>(value));
        // A non-negative result from kvSetDAC is reported as 0.
        return r < 0 ? r : 0;
    }
    // Off: channel 4 returns to the skim level while a skim mode is on, else to 0.
    int reg7 = kvReadReg(handle, kRegSkimGain);
    if (reg7 < 0) return reg7;
    unsigned dac = 0;
    // Either skim bit selects kSkimDac, e.g. register 7 = 0x20, 0x40 or 0x60; 0x10 gives 0.
    if (reg7 & kSkimMask) {
        dac = kSkimDac;
    } else {
        r = kvWriteReg(handle, kRegCharacteristic, reg6 & ~(kVurIzaOn | kVurIza2On));
        if (r < 0) return r;
    }
    r = kvWriteReg(handle, kRegCharacteristic, reg6 & ~kVurIzaOn);
    if (r < 0) return r;
    r = kvWriteReg(handle, kRegCharacteristic, reg6 & ~(kVurIzaOn | kVurIza2On));
    if (r < 0) return r;
    r = kvSetDAC(handle, kVurIzaChannel, dac);
    return r < 0 ? r : 0;
}

int kvReadVurIza(void *handle) { return kvReadDACDefaults(handle, static_cast<int>(kVurIzaChannel)); }

int kvSetVurIza2(void *handle, int volt1, int volt2, float compression) {
    int e = read24(handle, kRegExposure);
    if (e < 0) return e;
    int note = 0;
    int64_t g = e;
    // Only an exact 0 takes this path: volt2 is unused, volt1 goes through kvSetVurIza unclipped,
    // and the time register gets the full exposure.
    if (compression == 0.0f) {
        int r = kvSetVurIza(handle, volt1);
        if (r < 0) return r;
    } else {
        VurIza2Args a = vurIza2Args(volt1, volt2, compression);
        note = a.note;
        int r = switchVurIza2(handle, true);
        if (r < 0) return r;
        r = kvWriteReg(handle, kRegMaskBank, 0);
        if (r < 0) return r;
        r = writeVurIza2Voltages(handle, a.volt1, a.volt2);
        if (r < 0) return r;
        // The time register gets the uncompressed part of the exposure, e.g. e = 1000 and 25 %
        // compression give 1000 - 250 = 750.
        g = e - static_cast<int64_t>(e * (a.compression / 100.0));
    }
    int r = write24(handle, kRegVurIza2Time, static_cast<uint32_t>(g));
    return r < 0 ? r : note;
}

int kvSetVurIza2Ex(void *handle, int volt1, int volt2, float seconds, float compression) {
    VurIza2Args a = vurIza2Args(volt1, volt2, compression);
    int64_t ticks = 0;
    // The ticks are worked out before any register is written, so a failed conversion leaves the
    // camera untouched; e.g. 0.01 s at 40 % gives 0.006 s.
    int r = secondsToTicks(seconds * (1.0 - a.compression / 100.0), camctl::context(handle)->clockPeriod, &ticks);
    if (r < 0) return r;
    bool clipped = false;
    ticks = clipTicks(ticks, 0, kTimingMax, &clipped);
    r = switchVurIza2(handle, true);
    if (r < 0) return r;
    // The voltages live behind mask bank 0; a bank left selected by a mask
    // access would otherwise take them as mask bytes.
    r = kvWriteReg(handle, kRegMaskBank, 0);
    if (r < 0) return r;
    r = writeVurIza2Voltages(handle, a.volt1, a.volt2);
    if (r < 0) return r;
    r = write24(handle, kRegVurIza2Time, static_cast<uint32_t>(ticks));
    if (r < 0) return r;
    // 1 when an argument or the tick count had to be pulled into range.
    return (a.note || clipped) ? 1 : 0;
}

int kvReadVurIza2(void *handle, int *volt1, int *volt2, float *compression) {
    if (!volt1 || !volt2 || !compression) return KV_ERR_INVALID_VALUE;
    int reg6 = kvReadReg(handle, kRegCharacteristic);
    if (reg6 < 0) return reg6;
    int e = read24(handle, kRegExposure);
    if (e < 0) return e;
    int g = read24(handle, kRegVurIza2Time);
    if (g < 0) return g;
    // A blank exposure register gives no ratio: no compression.
    *compression = e == 0 ? 0.0f : static_cast<float>(static_cast<double>(e - g) * 100.0 / e);
    int r = kvWriteReg(handle, kRegMaskBank, 0);
    if (r < 0) return r;
    int regs[4];
    const int addrs[4] = {kRegVurIza2Volt1, kRegVurIza2Volt1 + 1, kRegVurIza2Volt2, kRegVurIza2Volt2 + 1};
    for (int i = 0; i < 4; ++i) {
        regs[i] = kvReadReg(handle, addrs[i]);
        if (regs[i] < 0) return regs[i];
    }
    *volt1 = dacValue(regs[0], regs[1]);
    *volt2 = dacValue(regs[2], regs[3]);
    // The voltages are returned in any case; 1 means register 6 has VurIza or VurIza2 switched on.
    return (reg6 & (kVurIzaOn | kVurIza2On)) ? 1 : 0;
}

}  // extern "C"
