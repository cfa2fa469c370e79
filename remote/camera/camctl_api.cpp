#include "camctl_api.h"

namespace kvremote {

const CamctlApi &camctlApi() {
    static const CamctlApi api{
        kvOpenCamera,     kvCloseCom,          kvResetCamera,      kvGetJiffy,
        kvGetProperty,    kvSetProperty,       kvGetFirstProperty, kvGetNextProperty,
        kvReadWOI,        kvSetWOI,            kvReadWindowMask,   kvSetWindowMask,
        kvReadGain,       kvReadCFR,           kvReadSkim,         kvReadBitMode,
        kvSetVurIza,      kvReadEeprom,        kvWriteEeprom,      kvEepromWriteEnable,
        kvCalcReadoutDelay, kvGetErrorString,
    };
    return api;
}

}  // namespace kvremote
