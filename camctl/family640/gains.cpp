// Colour channel gains, registers 0x2B (blue) to 0x2E (red), 1 to 18.
#include "property_handlers.h"

namespace camctl {
namespace {

constexpr int kGainMin = 1;
constexpr int kGainMax = 18;

// A gain out of range is not written; the caller is told to reread.
int setGain(void *handle, int reg, const CameraValue *v) {
    if (v->value.i < kGainMin || v->value.i > kGainMax) return KV_CORRECTED;
    return kvWriteReg(handle, reg, v->value.i);
}

}  // namespace

int setGainB(void *handle, CameraValue *v) { return setGain(handle, 0x2B, v); }
int setGainG1(void *handle, CameraValue *v) { return setGain(handle, 0x2C, v); }
int setGainG2(void *handle, CameraValue *v) { return setGain(handle, 0x2D, v); }
int setGainR(void *handle, CameraValue *v) { return setGain(handle, 0x2E, v); }

}  // namespace camctl
