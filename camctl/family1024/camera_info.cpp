// Read-only properties derived from the header and the open camera's context.
#include "context.h"
#include "header.h"
#include "property_handlers.h"

#include <array>

namespace camctl {

int getBitmodeFlags(void *handle, CameraValue *v) {
    v->value.u = context(handle)->bitModeMask;
    return 0;
}

int getResolution(void *handle, CameraValue *v) {
    // Library-owned, valid until the next read of this property.
    static std::array<int, 2> size;
    const CameraContext &ctx = *context(handle);
    size = {ctx.sensorWidth, ctx.sensorHeight};
    v->value.a = size.data();
    v->count = 2;
    return 0;
}

int getPixelClock(void *handle, CameraValue *v) {
    uint32_t units = 0;
    int r = headerField(*context(handle), kHdrPixelClock, &units);
    if (r != 0) return r;
    v->value.f = static_cast<float>(units) * 0.005f;  // stored in steps of 5 kHz
    return 0;
}

int getMaxBitdepth(void *handle, CameraValue *v) {
    uint32_t taps = 0;
    int r = headerField(*context(handle), kHdrCameraTapsBits, &taps);
    if (r != 0) return r;
    v->value.i = static_cast<int>(taps & 0x0F);
    return 0;
}

int getNumberOfLUTs(void *handle, CameraValue *v) {
    v->value.i = context(handle)->numLUTs;
    return 0;
}

int getNumberOfWOIMasks(void *, CameraValue *v) {
    v->value.i = 16;
    return 0;
}

}  // namespace camctl
