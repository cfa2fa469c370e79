// Readout delay: how long the sensor needs to read a window out.
#include "context.h"
#include "register_words.h"
#include "ticks.h"
#include "timing.h"

namespace camctl::f1024 {

int readoutDelayTicks(void *handle, int width, int height, int64_t *ticks) {
    int pause = kvReadReg(handle, kRegLinePause);
    if (pause < 0) return pause;
    const CameraContext &ctx = *context(handle);
    *ticks = readoutTicks(pause, ctx.readoutDivider, ctx.sensorTaps, width, height);
    return 0;
}

}  // namespace camctl::f1024

extern "C" {

float kvCalcReadoutDelay(void *handle, int width, int height) {
    // A window larger than the sensor (or empty) has no readout; negative or
    // huge sizes would give a delay that callers read as an error code.
    const camctl::CameraContext &ctx = *camctl::context(handle);
    if (width <= 0 || height <= 0 || (ctx.sensorWidth > 0 && width > ctx.sensorWidth) ||
        (ctx.sensorHeight > 0 && height > ctx.sensorHeight))
        return static_cast<float>(KV_ERR_INVALID_VALUE);
    int64_t ticks = 0;
    int r = camctl::f1024::readoutDelayTicks(handle, width, height, &ticks);
    if (r < 0) return static_cast<float>(r);
    return static_cast<float>(static_cast<double>(ticks) * camctl::context(handle)->clockPeriod);
}

}  // extern "C"
