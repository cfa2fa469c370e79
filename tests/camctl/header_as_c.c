/* camctl.h and comio.h must compile as plain C; the records keep their ABI. */
#include "camctl.h"
#include "comio.h"

#include <stddef.h>

_Static_assert(sizeof(CameraValue) == 16, "value record is 16 bytes on x86-64");
_Static_assert(offsetof(CameraValue, type) == 8, "type follows the 8-byte value");
_Static_assert(offsetof(CameraValue, count) == 12, "count follows the type");
_Static_assert(sizeof(WOI) == 16, "window record is four ints");
_Static_assert(offsetof(CameraProperty, getter) == 16, "getter follows name, source, type");

int camctlHeaderAsC(void) {
    kvFeedbackFn fn = 0;
    CameraValue v = {{0}, CV_OWN, 0};
    WOI w = {0, 0, 640, 480};
    return (fn == 0) + v.type + w.width;
}
