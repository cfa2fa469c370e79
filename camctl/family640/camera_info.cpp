// Read-only properties that describe the 640-family camera: resolution and the
// PIC firmware version.
#include "context640.h"
#include "header.h"
#include "pic_command.h"
#include "property_handlers.h"

#include <array>

namespace camctl {

int getResolution(void *handle, CameraValue *v) {
    auto &size = context(handle)->resolutionValue;
    size = {640, 480};
    v->value.a = size.data();
    v->count = static_cast<int>(size.size());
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
