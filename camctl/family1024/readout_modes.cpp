// Readout modes kept as single bits of registers 12 and 13: address preload,
// line hopping (with its count in register 33) and multiple-region mode.
#include "context.h"
#include "header.h"
#include "property_handlers.h"

namespace camctl {
namespace {

constexpr int kModeReg = 12;
constexpr int kTriggerReg = 13;
constexpr int kHopCountReg = 33;
constexpr int kHopCountMax = 0xFF;
constexpr int kPreloadBit = 0x20;   // register 13
constexpr int kMROIBit = 0x08;      // register 12
constexpr int kHoppingBit = 0x10;   // register 12
constexpr uint32_t kROIHasMROI = 0x04;
constexpr uint32_t kROIHasHopping = 0x08;

// Sets or clears `mask` in a register, writing only when it changes.
int setBits(void *handle, int reg, int mask, bool on) {
    int old = kvReadReg(handle, reg);
    if (old < 0) return old;
    int now = on ? (old | mask) : (old & ~mask);
    return now == old ? 0 : kvWriteReg(handle, reg, now);
}

// True when the header's ROIFlags offer `bit`; an error when it cannot be read.
int roiOffers(void *handle, uint32_t bit) {
    uint32_t flags = 0;
    int r = headerField(*context(handle), kHdrROIFlags, &flags);
    if (r != 0) return r < 0 ? r : KV_ERR_HEADER_INVALID;
    return (flags & bit) != 0 ? 1 : 0;
}

}  // namespace

int getAddrPreload(void *handle, CameraValue *v) {
    int r13 = kvReadReg(handle, kTriggerReg);
    if (r13 < 0) return r13;
    v->value.i = r13 & kPreloadBit;
    return 0;
}

int setAddrPreload(void *handle, CameraValue *v) {
    return setBits(handle, kTriggerReg, kPreloadBit, v->value.i != 0);
}

int getLineHopping(void *handle, CameraValue *v) {
    int offered = roiOffers(handle, kROIHasHopping);
    if (offered < 0) return offered;
    if (offered == 0) return KV_NOT_SUPPORTED;
    int r12 = kvReadReg(handle, kModeReg);
    if (r12 < 0) return r12;
    if ((r12 & kHoppingBit) == 0) {
        v->value.i = 1;  // every line is read
        return 0;
    }
    int count = kvReadReg(handle, kHopCountReg);
    if (count < 0) return count;
    v->value.i = count;
    return 0;
}

int setLineHopping(void *handle, CameraValue *v) {
    int offered = roiOffers(handle, kROIHasHopping);
    if (offered < 0) return offered;
    if (offered == 0) return KV_NOT_SUPPORTED;
    // Register 33 holds the count in 8 bits; 0 and 1 read every line.
    if (v->value.i < 0 || v->value.i > kHopCountMax) return KV_ERR_INVALID_VALUE;
    int r = kvWriteReg(handle, kHopCountReg, v->value.i);
    if (r < 0) return r;
    return setBits(handle, kModeReg, kHoppingBit, v->value.i >= 2);
}

int getMROI(void *handle, CameraValue *v) {
    int offered = roiOffers(handle, kROIHasMROI);
    if (offered < 0) return offered;
    if (offered == 0) return KV_NOT_SUPPORTED;
    int r12 = kvReadReg(handle, kModeReg);
    if (r12 < 0) return r12;
    v->value.i = (r12 & kMROIBit) != 0 ? 1 : 0;
    return 0;
}

int setMROI(void *handle, CameraValue *v) { return setBits(handle, kModeReg, kMROIBit, v->value.i != 0); }

}  // namespace camctl
