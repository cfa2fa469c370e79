// Functions of the common interface that the 640 family cannot serve. They
// never touch the port: setters answer 32 (not supported by this camera),
// readers -860 (function unsupported).
#include "camctl.h"

extern "C" {

// Each setter ignores every argument, the handle included, and returns the same code for any
// camera, so a caller cannot learn from it whether the handle is valid.
int kvSetCFR(void *, unsigned) { return KV_NOT_SUPPORTED; }
int kvSetCLKSrc(void *, unsigned) { return KV_NOT_SUPPORTED; }
int kvSetVurIza(void *, int) { return KV_NOT_SUPPORTED; }
int kvSetVurIza2(void *, int, int, float) { return KV_NOT_SUPPORTED; }
int kvSetVurIza2Ex(void *, int, int, float, float) { return KV_NOT_SUPPORTED; }
int kvSetGain(void *, unsigned) { return KV_NOT_SUPPORTED; }
int kvSetSkim(void *, int) { return KV_NOT_SUPPORTED; }
int kvSetDAC(void *, unsigned, unsigned) { return KV_NOT_SUPPORTED; }
int kvSetLinePause(void *, unsigned) { return KV_NOT_SUPPORTED; }
int kvSetFlag(void *, int, unsigned, unsigned) { return KV_NOT_SUPPORTED; }
int kvSetFlipImage(void *, unsigned) { return KV_NOT_SUPPORTED; }
int kvSetLVDSClkInv(void *, unsigned) { return KV_NOT_SUPPORTED; }
int kvSetROI(void *, int, int, int, int) { return KV_NOT_SUPPORTED; }
int kvSetLUT(void *, int) { return KV_NOT_SUPPORTED; }
// The LUT buffer is never read, so its length is never checked.
int kvWriteLUT(void *, int, const unsigned char *) { return KV_NOT_SUPPORTED; }

// Zeroes each output it is given before refusing, skipping null pointers, so callers never read
// values left from before the call.
int kvReadVurIza2(void *, int *volt1, int *volt2, float *compression) {
    if (volt1 != nullptr) *volt1 = 0;
    if (volt2 != nullptr) *volt2 = 0;
    if (compression != nullptr) *compression = 0.0f;
    return KV_NOT_SUPPORTED;
}

// Readers return their error as the function value, where a supported reader would return the
// value read. kvReadROI and kvReadLUT leave their output arguments untouched, unlike
// kvReadVurIza2.
int kvReadCFR(void *) { return KV_ERR_UNSUPPORTED; }
int kvReadVurIza(void *) { return KV_ERR_UNSUPPORTED; }
int kvReadGain(void *) { return KV_ERR_UNSUPPORTED; }
int kvReadSkim(void *) { return KV_ERR_UNSUPPORTED; }
int kvReadDACDefaults(void *, int) { return KV_ERR_UNSUPPORTED; }
int kvReadLinePause(void *) { return KV_ERR_UNSUPPORTED; }
int kvReadFlag(void *, int, unsigned) { return KV_ERR_UNSUPPORTED; }
int kvReadFlipImage(void *) { return KV_ERR_UNSUPPORTED; }
int kvReadLVDSClkInv(void *) { return KV_ERR_UNSUPPORTED; }
int kvReadROI(void *, int *, int *, int *, int *) { return KV_ERR_UNSUPPORTED; }
int kvReadLUT(void *, int, unsigned char *) { return KV_ERR_UNSUPPORTED; }

// The camera has one fixed clock source.
int kvReadCLKSrc(void *) { return 0; }

}  // extern "C"
