// Placeholders for camera functions that are not built yet: each is a weak
// definition that the real one replaces at link time. Remove a line once its
// function exists; remove the file once it is empty.
#include "camctl.h"
#include "properties.h"

#define PENDING __attribute__((weak))

extern "C" {

PENDING int kvReadReg(void *, int) { return KV_ERR_UNSUPPORTED; }
PENDING int kvWriteReg(void *, int, int) { return KV_ERR_UNSUPPORTED; }
PENDING int kvReadEeprom(void *, unsigned) { return KV_ERR_UNSUPPORTED; }
PENDING int kvWriteEeprom(void *, unsigned, unsigned) { return KV_ERR_UNSUPPORTED; }
PENDING int kvEepromWriteEnable(void *, int) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetEepromWEnable(void *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetEepromWDisable(void *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvOpenCamera(const char *, void **) { return KV_ERR_UNSUPPORTED; }
PENDING void * kvInitCom(const char *) { return nullptr; }
PENDING void * kvOpenCameraRaw(int) { return nullptr; }
PENDING int kvCloseCamera(void *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvCloseCom(void *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvResetCamera(void *) { return KV_ERR_UNSUPPORTED; }
PENDING float kvReadExposureTime(void *) { return static_cast<float>(KV_ERR_UNSUPPORTED); }
PENDING float kvReadFrameTime(void *) { return static_cast<float>(KV_ERR_UNSUPPORTED); }
PENDING int kvSetExposureTime(void *, float) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetFrameTime(void *, float) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetLinePause(void *, unsigned) { return KV_ERR_UNSUPPORTED; }
PENDING int kvReadLinePause(void *) { return KV_ERR_UNSUPPORTED; }
PENDING float kvCalcReadoutDelay(void *, int, int) { return static_cast<float>(KV_ERR_UNSUPPORTED); }
PENDING int kvSetFlag(void *, int, unsigned, unsigned) { return KV_ERR_UNSUPPORTED; }
PENDING int kvReadFlag(void *, int, unsigned) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetSync(void *, unsigned) { return KV_ERR_UNSUPPORTED; }
PENDING int kvReadSync(void *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetCFR(void *, unsigned) { return KV_ERR_UNSUPPORTED; }
PENDING int kvReadCFR(void *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetFlipImage(void *, unsigned) { return KV_ERR_UNSUPPORTED; }
PENDING int kvReadFlipImage(void *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetCLKSrc(void *, unsigned) { return KV_ERR_UNSUPPORTED; }
PENDING int kvReadCLKSrc(void *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetGain(void *, unsigned) { return KV_ERR_UNSUPPORTED; }
PENDING int kvReadGain(void *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetLVDSClkInv(void *, unsigned) { return KV_ERR_UNSUPPORTED; }
PENDING int kvReadLVDSClkInv(void *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetWOI(void *, const WOI *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvReadWOI(void *, WOI *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetROI(void *, int, int, int, int) { return KV_ERR_UNSUPPORTED; }
PENDING int kvReadROI(void *, int *, int *, int *, int *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetWindowMask(void *, int, int, int) { return KV_ERR_UNSUPPORTED; }
PENDING int kvReadWindowMask(void *, int, int *, int *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetDAC(void *, unsigned, unsigned) { return KV_ERR_UNSUPPORTED; }
PENDING int kvReadDACDefaults(void *, int) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetVurIza(void *, int) { return KV_ERR_UNSUPPORTED; }
PENDING int kvReadVurIza(void *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetVurIza2(void *, int, int, float) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetVurIza2Ex(void *, int, int, float, float) { return KV_ERR_UNSUPPORTED; }
PENDING int kvReadVurIza2(void *, int *, int *, float *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetSkim(void *, int) { return KV_ERR_UNSUPPORTED; }
PENDING int kvReadSkim(void *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetBitMode(void *, unsigned) { return KV_ERR_UNSUPPORTED; }
PENDING int kvReadBitMode(void *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetADCResolution(void *, int) { return KV_ERR_UNSUPPORTED; }
PENDING int kvReadADCResolution(void *) { return KV_ERR_UNSUPPORTED; }
PENDING int kvSetLUT(void *, int) { return KV_ERR_UNSUPPORTED; }

}  // extern "C"
