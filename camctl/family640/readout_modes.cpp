// Readout mode properties: row decimation, fast pixel clock, ADC resolution.
#include "pixel_clock.h"
#include "property_handlers.h"
#include "settings_bits.h"

namespace camctl {
namespace {

constexpr int kDecimationRegister = 10;

}  // namespace

int getDecimationY(void *handle, CameraValue *v) {
    int d = kvReadReg(handle, kDecimationRegister);
    if (d < 0) return d;
    if (d == 0) v->value.i = 1;
    else if (d == 1 || d == 2) v->value.i = 2;
    else return KV_ERR_UNKNOWN_CASE;
    return 0;
}

// The sensor cannot keep row decimation with this readout: the register is
// pulsed and always returns to 0, and the caller is told to reread.
int setDecimationY(void *handle, CameraValue *v) {
    int value = v->value.i;
    if (value == 2)
        if (int r = kvWriteReg(handle, kDecimationRegister, 2); r < 0) return r;
    int clears = (value == 1 || value == 2) ? 2 : 1;
    for (int i = 0; i < clears; ++i)
        if (int r = kvWriteReg(handle, kDecimationRegister, 0); r < 0) return r;
    return KV_CORRECTED;
}

// Type 0 instead of 3 tells the caller that this camera cannot change it.
int getFastMode(void *handle, CameraValue *v) {
    int mode = kvReadReg(handle, kSettingsMode);
    if (mode < 0) return mode;
    v->value.i = (static_cast<unsigned>(mode) & kModeFastClock) != 0 ? 1 : 0;
    if ((ctx640(handle).flags640 & kFlag640FastModeWritable) == 0) v->type = 0;
    return 0;
}

int setFastMode(void *handle, CameraValue *v) {
    Context640 &ctx = ctx640(handle);
    if ((ctx.flags640 & kFlag640FastModeWritable) == 0) return KV_ERR_UNSUPPORTED;
    float clock = linkPixelClock(ctx);
    if (clock < 0.0f) return static_cast<int>(clock);
    bool fast = v->value.i != 0;
    int r = fast ? updateSettingsMode(handle, 0, kModeFastClock) : updateSettingsMode(handle, kModeFastClock, 0);
    if (r < 0) return r;
    setPixelPeriod(ctx, fast ? clock : clock / 2.0f);
    return 0;
}

int getADCResolution(void *handle, CameraValue *v) {
    int bits = kvReadADCResolution(handle);
    if (bits < 0) return bits;
    v->value.i = bits;
    return 0;
}

int setADCResolution(void *handle, CameraValue *v) { return kvSetADCResolution(handle, v->value.i); }

}  // namespace camctl

extern "C" {

int kvReadADCResolution(void *handle) {
    using namespace camctl;
    int mode = kvReadReg(handle, kSettingsMode);
    if (mode < 0) return mode;
    return (static_cast<unsigned>(mode) & kModeAdc10) != 0 ? 10 : 8;
}

int kvSetADCResolution(void *handle, int bits) {
    using namespace camctl;
    if (bits == 8) return updateSettingsMode(handle, kModeAdc10, 0);
    if (bits == 10) return updateSettingsMode(handle, 0, kModeAdc10);
    return KV_ERR_INVALID_VALUE;
}

}  // extern "C"
