// Digital gain of 8-bit cameras, carried by the bit mode: mode 0 is gain 1,
// mode 9 gain 2. 10-bit cameras have no digital gain, and neither has the LUT
// or test output of an 8-bit camera: both read as 32, so that a listing of
// the camera's properties passes over it instead of failing.
#include "context.h"
#include "property_handlers.h"

namespace camctl {
namespace {

constexpr unsigned kModeGain1 = 0;
constexpr unsigned kModeGain2 = 9;

bool isEightBit(void *handle) { return context(handle)->maxBitDepth == 8; }

}  // namespace

int getDigitalGain(void *handle, CameraValue *v) {
    if (!isEightBit(handle)) return KV_NOT_SUPPORTED;
    int mode = kvReadBitMode(handle);
    if (mode < 0) return mode;
    if (mode == static_cast<int>(kModeGain1))
        v->value.i = 1;
    else if (mode == static_cast<int>(kModeGain2))
        v->value.i = 2;
    else
        return KV_NOT_SUPPORTED;  // LUT or test output: no digital gain in this mode
    return 0;
}

int setDigitalGain(void *handle, CameraValue *v) {
    if (!isEightBit(handle)) return KV_ERR_UNSUPPORTED;
    switch (v->value.i) {
    case 1: return kvSetBitMode(handle, kModeGain1);
    case 2: return kvSetBitMode(handle, kModeGain2);
    default: return KV_ERR_INVALID_VALUE;
    }
}

}  // namespace camctl
