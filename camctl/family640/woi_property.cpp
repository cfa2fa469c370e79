// The readout window as a four-element property: x, y, width, height.
#include "property_handlers.h"

#include <array>

namespace camctl {

int getWOI(void *handle, CameraValue *v) {
    // Library-owned, valid until the next read of this property.
    static std::array<int, 4> rect;
    WOI w{};
    int r = kvReadWOI(handle, &w);
    if (r < 0) return r;
    rect = {w.x, w.y, w.width, w.height};
    v->value.a = rect.data();
    v->count = 4;
    return 0;
}

int setWOI(void *handle, CameraValue *v) {
    if (v->type != CV_ARRAY || v->count != 4 || v->value.a == nullptr) return KV_ERR_TYPE_MISMATCH;
    const int *a = v->value.a;
    WOI w{a[0], a[1], a[2], a[3]};
    return kvSetWOI(handle, &w);
}

}  // namespace camctl
