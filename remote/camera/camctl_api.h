// The library calls that the camera object makes, as one table of function
// pointers: the real table points at camctl; tests substitute a fake camera.
#pragma once

#include "camctl.h"

namespace kvremote {

struct CamctlApi {
    int (*openCamera)(const char *port, void **handle);
    int (*closeCom)(void *handle);
    int (*resetCamera)(void *handle);
    float (*getJiffy)(void *handle);
    int (*getProperty)(void *handle, const char *name, CameraValue *out);
    int (*setProperty)(void *handle, const char *name, CameraValue *in);
    int (*getFirstProperty)(void *handle, const char **name, CameraValue *out);
    int (*getNextProperty)(void *handle, const char **name, CameraValue *out);
    int (*readWOI)(void *handle, WOI *out);
    int (*setWOI)(void *handle, const WOI *w);
    int (*readWindowMask)(void *handle, int index, int *first, int *second);
    int (*setWindowMask)(void *handle, int index, int first, int second);
    int (*readGain)(void *handle);
    int (*readCFR)(void *handle);
    int (*readSkim)(void *handle);
    int (*readBitMode)(void *handle);
    int (*setVurIza)(void *handle, int value);
    int (*readEeprom)(void *handle, unsigned address);
    int (*writeEeprom)(void *handle, unsigned address, unsigned value);
    int (*eepromWriteEnable)(void *handle, int on);
    float (*calcReadoutDelay)(void *handle, int width, int height);
    const char *(*getErrorString)(int code);
};

// The table of the linked camctl library.
const CamctlApi &camctlApi();

}  // namespace kvremote
