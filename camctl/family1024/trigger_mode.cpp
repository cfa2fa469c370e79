// The trigger mode as one value: bits 0-3 the trigger source (0..3, register 13
// bits 0-2 as 0, 1, 2, 4), bit 6 register 12 bit 7, bit 7 register 13 bit 3.
#include "property_handlers.h"

namespace camctl {
namespace {

constexpr int kModeReg = 12;
constexpr int kTriggerReg = 13;
constexpr int kSourceMask = 0x07;  // register 13 bits 0-2, one-hot for sources 1..3
constexpr int kSourceField = 0x0F;  // the trigger mode's source number

// Source number to its register 13 pattern: 1 → 1, 2 → 2, 3 → 4, else none.
int sourceBits(int source) {
    switch (source) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    default: return 0;
    }
}

}  // namespace

int getTriggerMode(void *handle, CameraValue *v) {
    int r12 = kvReadReg(handle, kModeReg);
    if (r12 < 0) return r12;
    int r13 = kvReadReg(handle, kTriggerReg);
    if (r13 < 0) return r13;
    int source;
    switch (r13 & kSourceMask) {
    case 0: source = 0; break;
    case 1: source = 1; break;
    case 2: source = 2; break;
    case 4: source = 3; break;
    default: return KV_ERR_INVALID_VALUE;  // more than one source selected
    }
    v->value.i = source | ((r12 & 0x80) != 0 ? 0x40 : 0) | ((r13 & 0x08) != 0 ? 0x80 : 0);
    return 0;
}

int setTriggerMode(void *handle, CameraValue *v) {
    int mode = v->value.i;
    // Sources 0..3 and the two flag bits; anything else has no register pattern
    // and would fall back to free-run.
    if (mode < 0 || (mode & ~(kSourceField | 0xC0)) != 0 || (mode & kSourceField) > 3) return KV_ERR_INVALID_VALUE;
    int r12 = kvReadReg(handle, kModeReg);
    if (r12 < 0) return r12;
    int r = kvWriteReg(handle, kModeReg, (r12 & ~0x80) | ((mode & 0x40) != 0 ? 0x80 : 0));
    if (r < 0) return r;
    int r13 = kvReadReg(handle, kTriggerReg);
    if (r13 < 0) return r13;
    int bits = (r13 & ~(kSourceMask | 0x08)) | sourceBits(mode & 0x0F) | ((mode & 0x80) != 0 ? 0x08 : 0);
    return kvWriteReg(handle, kTriggerReg, bits);
}

}  // namespace camctl
