// Read-only properties derived from the header and the open camera's context.
#include "context.h"
#include "header.h"
#include "property_handlers.h"

#include <array>

namespace camctl {

int getResolution(void *handle, CameraValue *v) {
    CameraContext &ctx = *context(handle);
    auto &size = ctx.resolutionValue;
    size = {ctx.sensorWidth, ctx.sensorHeight};
    v->value.a = size.data();
    v->count = 2;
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
