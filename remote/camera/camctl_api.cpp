/*
 * Builds the one CamctlApi table through which the camera object reaches the linked camctl
 * library. Most entries point straight at exported functions. Four go through local wrappers that
 * test a weakly referenced symbol at run time and fall back when the loaded build lacks it. The
 * table is built on the first call, and every later call returns the same reference.
 */
#include "camctl_api.h"

#include "comio.h"

// The 640-family build does not export these: referenced weakly, so the
// program runs on either build and falls back where one is missing.
#pragma weak kvCloseCom
#pragma weak kvReadWindowMask
#pragma weak kvSetWindowMask
#pragma weak kvRestoreDefault

namespace kvremote {

namespace {

// A weak symbol that is not defined resolves to null, so this uses kvCloseCom when it is present
// and otherwise closes through kvCloseCamera.
int closePort(void *handle) { return kvCloseCom != nullptr ? kvCloseCom(handle) : kvCloseCamera(handle); }

int readMask(void *handle, int index, int *first, int *second) {
    // Without the mask functions, both wrappers return KV_ERR_UNSUPPORTED and leave first and
    // second untouched.
    return kvReadWindowMask != nullptr ? kvReadWindowMask(handle, index, first, second) : KV_ERR_UNSUPPORTED;
}

int setMask(void *handle, int index, int first, int second) {
    return kvSetWindowMask != nullptr ? kvSetWindowMask(handle, index, first, second) : KV_ERR_UNSUPPORTED;
}

// A build without a stored factory copy has nothing to restore from.
int restoreDefault(void *handle) { return kvRestoreDefault != nullptr ? kvRestoreDefault(handle) : 32; }

}  // namespace

const CamctlApi &camctlApi() {
    // A function-local static is initialised once, and thread-safely, so every caller shares one
    // table that lives until exit. Designated initializers must follow the member order of
    // CamctlApi, so a new entry goes where its member is declared.
    static const CamctlApi api{
        .openCamera = kvOpenCamera,
        .closeCom = closePort,
        .resetCamera = kvResetCamera,
        .getJiffy = kvGetJiffy,
        .getProperty = kvGetProperty,
        .setProperty = kvSetProperty,
        .getFirstProperty = kvGetFirstProperty,
        .getNextProperty = kvGetNextProperty,
        .readWOI = kvReadWOI,
        .setWOI = kvSetWOI,
        .readWindowMask = readMask,
        .setWindowMask = setMask,
        .readGain = kvReadGain,
        .readCFR = kvReadCFR,
        .readSkim = kvReadSkim,
        .readBitMode = kvReadBitMode,
        .setVurIza = kvSetVurIza,
        .readEeprom = kvReadEeprom,
        .writeEeprom = kvWriteEeprom,
        .eepromWriteEnable = kvEepromWriteEnable,
        .calcReadoutDelay = kvCalcReadoutDelay,
        .getErrorString = kvGetErrorString,
        .getVersion = kvGetVersion,
        .getVersionMajorMinor = kvGetVersionMajorMinor,
        .getCopyright = kvGetCopyright,
        .setFeedback = kvSetFeedback,
        .initCom = kvInitCom,
        .openCameraRaw = kvOpenCameraRaw,
        .closeCamera = kvCloseCamera,
        .readReg = kvReadReg,
        .writeReg = kvWriteReg,
        .selectLUT = kvSelectLUT,
        .readExposureTime = kvReadExposureTime,
        .readFrameTime = kvReadFrameTime,
        .setExposureTime = kvSetExposureTime,
        .setFrameTime = kvSetFrameTime,
        .setLinePause = kvSetLinePause,
        .readLinePause = kvReadLinePause,
        .setFlag = kvSetFlag,
        .readFlag = kvReadFlag,
        .setSync = kvSetSync,
        .readSync = kvReadSync,
        .setCFR = kvSetCFR,
        .setFlipImage = kvSetFlipImage,
        .readFlipImage = kvReadFlipImage,
        .setCLKSrc = kvSetCLKSrc,
        .readCLKSrc = kvReadCLKSrc,
        .setGain = kvSetGain,
        .setLVDSClkInv = kvSetLVDSClkInv,
        .readLVDSClkInv = kvReadLVDSClkInv,
        .setROI = kvSetROI,
        .readROI = kvReadROI,
        .setDAC = kvSetDAC,
        .readDACDefaults = kvReadDACDefaults,
        .readVurIza = kvReadVurIza,
        .setVurIza2 = kvSetVurIza2,
        .setVurIza2Ex = kvSetVurIza2Ex,
        .readVurIza2 = kvReadVurIza2,
        .setSkim = kvSetSkim,
        .setBitMode = kvSetBitMode,
        .setADCResolution = kvSetADCResolution,
        .readADCResolution = kvReadADCResolution,
        .setLUT = kvSetLUT,
        .saveConfig = kvSaveConfig,
        .restoreDefault = restoreDefault,
        .readLUT = kvReadLUT,
        .writeLUT = kvWriteLUT,
        .openCom = OpenCom,
    };
    // The reference stays valid until exit, so callers may keep it.
    return api;
}

}  // namespace kvremote
