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

}  // extern "C"
