// Timing properties: exposure, its limits, the frame duration and the
// vertical blanking, all in seconds.
#include "exposure.h"
#include "pixel_clock.h"
#include "property_handlers.h"

#include <cmath>

namespace camctl {
namespace {

constexpr float kMinExposure = 4.0e-5f;
constexpr int kMaxBlocks = 255;  // exposure blocks of a full readout the camera allows
constexpr int kVBlankRegister = 6;

}  // namespace

int getMaxExposure(void *handle, CameraValue *v) {
    Context640 &ctx = ctx640(handle);
    v->value.f = lineTime(ctx) * kLinesPerBlock + readoutTime(ctx) * kMaxBlocks;
    return 0;
}

int getMinExposure(void *, CameraValue *v) {
    v->value.f = kMinExposure;
    return 0;
}

int getFrameDuration(void *handle, CameraValue *v) {
    v->value.f = readoutTime(ctx640(handle));
    return 0;
}

int getSensorExposure(void *handle, CameraValue *v) {
    float e = readExposure(ctx640(handle));
    if (e < 0.0f) return static_cast<int>(e);
    v->value.f = e;
    return 0;
}

int setSensorExposure(void *handle, CameraValue *v) { return writeExposure(ctx640(handle), v->value.f); }

// The blanking travels as seconds in the float member, as its row declares.
int getVBlank(void *handle, CameraValue *v) {
    Context640 &ctx = ctx640(handle);
    int lines = kvReadReg(handle, kVBlankRegister);
    if (lines < 0) return lines;
    v->value.f = static_cast<float>(lines) * lineTime(ctx);
    return 0;
}

int setVBlank(void *handle, CameraValue *v) {
    Context640 &ctx = ctx640(handle);
    float line = lineTime(ctx);
    if (!(line > 0.0f)) return KV_ERR_HEADER_INVALID;
    float seconds = v->value.f;
    if (!(seconds >= 0.0f) || seconds / line > 0xFFFF) return KV_ERR_INVALID_VALUE;
    auto lines = static_cast<int>(seconds / line);
    int r = kvWriteReg(handle, kVBlankRegister, lines);
    if (r == 0) ctx.vblank = lines;
    return r;
}

}  // namespace camctl
