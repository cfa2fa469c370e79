// Property handlers that both families serve the same way.
#pragma once

#include "camctl.h"

namespace camctl {

int getBitmodeFlags(void *handle, CameraValue *v);  // the context's bit-mode mask
int getPixelClock(void *handle, CameraValue *v);    // header clock × 0.005 MHz; -892 without a header
int getMaxBitdepth(void *handle, CameraValue *v);   // low nibble of CameraTapsBits
int getWOI(void *handle, CameraValue *v);           // x, y, width, height from kvReadWOI
int setWOI(void *handle, CameraValue *v);           // type 7 with count 4, else -923; then kvSetWOI

}  // namespace camctl
