// Exposure limits and the VurIza2 compression, in the units callers see.
#include "context.h"
#include "property_handlers.h"

namespace camctl {
namespace {

constexpr int kExposureReg = 15;      // 24 bits, 15..17
constexpr int kVurIza2TimeReg = 18;   // 24 bits, 18..20
constexpr uint32_t kMaxTicks = 0xFFFFFF;

// A 24-bit register value, least significant byte first; negative on error.
int read24(void *handle, int reg) {
    int v = 0;
    for (int i = 0; i < 3; ++i) {
        int b = kvReadReg(handle, reg + i);
        if (b < 0) return b;
        v |= b << (8 * i);
    }
    return v;
}

}  // namespace

int getMaxExposure(void *handle, CameraValue *v) {
    const CameraContext &ctx = *context(handle);
    // Without a pixel clock there is no tick length to count with.
    if (!(ctx.clockPeriod > 0.0f)) return KV_ERR_HEADER_INVALID;
    float readout = kvCalcReadoutDelay(handle, ctx.sensorWidth, ctx.sensorHeight);
    if (readout < 0) return static_cast<int>(readout);
    v->value.f = ctx.clockPeriod * static_cast<float>(kMaxTicks) - readout;
    return 0;
}

int getMinExposure(void *, CameraValue *v) {
    v->value.f = 1e-5f;
    return 0;
}

int getComp(void *handle, CameraValue *v) {
    int g = read24(handle, kVurIza2TimeReg);
    if (g < 0) return g;
    int e = read24(handle, kExposureReg);
    if (e < 0) return e;
    // The exposure register never holds less than 16 ticks; an empty one
    // (a camera not set up yet) reads as no compression.
    v->value.f = e == 0 ? 0.0f : (1.0f - static_cast<float>(g) / static_cast<float>(e)) * 100.0f;
    return 0;
}

// The value goes to kvSetLinePause whole: it clamps to the register's range and
// says so, where masking to 8 bits first would turn 1000 into 232.
int setLinePause(void *handle, CameraValue *v) { return kvSetLinePause(handle, v->value.u); }

}  // namespace camctl
