/*
 * Handlers for properties that both families treat alike. Each fills or reads a CameraValue and
 * returns 0 or a negative code. Values come from the context, from header fields through
 * headerField, or from the camera through kvReadWOI and kvSetWOI.
 */
#include "common_properties.h"
#include "context.h"
#include "header.h"

#include <array>

namespace camctl {

int getBitmodeFlags(void *handle, CameraValue *v) {
    v->value.u = context(handle)->bitModeMask;
    return 0;
}

int getPixelClock(void *handle, CameraValue *v) {
    uint32_t units = 0;
    // Any header failure is reported as the header-invalid code rather than headerField's own
    // code. For example, 20000 units give 100.0.
    if (int r = headerField(*context(handle), kHdrPixelClock, &units); r != 0) return KV_ERR_HEADER_INVALID;
    v->value.f = static_cast<float>(units) * 0.005f;  // stored in steps of 5 kHz
    return 0;
}

int getMaxBitdepth(void *handle, CameraValue *v) {
    uint32_t taps = 0;
    if (int r = headerField(*context(handle), kHdrCameraTapsBits, &taps); r != 0) return r;
    // Only bits 0-3 count: a field of 0x2A gives 10.
    v->value.i = static_cast<int>(taps & 0x0F);
    return 0;
}

int getWOI(void *handle, CameraValue *v) {
    WOI w{};
    int r = kvReadWOI(handle, &w);
    if (r < 0) return r;
    // The array lives in the context, so the pointer handed out stays valid after the call
    // returns.
    auto &rect = context(handle)->woiValue;
    rect = {w.x, w.y, w.width, w.height};
    v->value.a = rect.data();
    v->count = 4;
    return 0;
}

int setWOI(void *handle, CameraValue *v) {
    // All three are checked before a[0] to a[3] are read, in the order x, y, width, height.
    if (v->type != CV_ARRAY || v->count != 4 || v->value.a == nullptr) return KV_ERR_TYPE_MISMATCH;
    const int *a = v->value.a;
    WOI w{a[0], a[1], a[2], a[3]};
    return kvSetWOI(handle, &w);
}

}  // namespace camctl
