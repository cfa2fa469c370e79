// Read-only properties that describe the camera: bit modes, resolution, clock,
// bit depth and the PIC firmware version.
#include "context640.h"
#include "header.h"
#include "pic_command.h"
#include "property_handlers.h"

#include <array>

namespace camctl {

int getBitmodeFlags(void *handle, CameraValue *v) {
    v->value.u = context(handle)->bitModeMask;
    return 0;
}

int getResolution(void *, CameraValue *v) {
    // Library-owned, never changes.
    static std::array<int, 2> size{640, 480};
    v->value.a = size.data();
    v->count = static_cast<int>(size.size());
    return 0;
}

int getPixelClock(void *handle, CameraValue *v) {
    uint32_t units = 0;
    int r = headerField(*context(handle), kHdrPixelClock, &units);
    if (r != 0) return KV_ERR_HEADER_INVALID;
    v->value.f = static_cast<float>(units) * 0.005f;
    return 0;
}

int getMaxBitdepth(void *handle, CameraValue *v) {
    uint32_t taps = 0;
    if (int r = headerField(*context(handle), kHdrCameraTapsBits, &taps); r != 0) return r;
    v->value.i = static_cast<int>(taps & 0x0F);
    return 0;
}

int getPICFirmwareVersion(void *handle, CameraValue *v) {
    float version = 0.0f;
    int r = pic::firmwareVersion(context(handle)->port, &version);
    if (r < 0) return r;
    v->value.f = version;
    return 0;
}

}  // namespace camctl
