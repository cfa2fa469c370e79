#include "camctl_api.h"

// The 640-family build does not export these: referenced weakly, so the
// program runs on either build and falls back where one is missing.
#pragma weak kvCloseCom
#pragma weak kvReadWindowMask
#pragma weak kvSetWindowMask

namespace kvremote {

namespace {

int closePort(void *handle) { return kvCloseCom != nullptr ? kvCloseCom(handle) : kvCloseCamera(handle); }

int readMask(void *handle, int index, int *first, int *second) {
    return kvReadWindowMask != nullptr ? kvReadWindowMask(handle, index, first, second) : KV_ERR_UNSUPPORTED;
}

int setMask(void *handle, int index, int first, int second) {
    return kvSetWindowMask != nullptr ? kvSetWindowMask(handle, index, first, second) : KV_ERR_UNSUPPORTED;
}

}  // namespace

const CamctlApi &camctlApi() {
    static const CamctlApi api{
        kvOpenCamera,     closePort,           kvResetCamera,      kvGetJiffy,
        kvGetProperty,    kvSetProperty,       kvGetFirstProperty, kvGetNextProperty,
        kvReadWOI,        kvSetWOI,            readMask,           setMask,
        kvReadGain,       kvReadCFR,           kvReadSkim,         kvReadBitMode,
        kvSetVurIza,      kvReadEeprom,        kvWriteEeprom,      kvEepromWriteEnable,
        kvCalcReadoutDelay, kvGetErrorString,
    };
    return api;
}

}  // namespace kvremote
