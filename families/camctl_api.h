// The library calls that the program makes, as one table of function
// pointers: the real table points at camctl; tests substitute a fake camera.
// The table covers the whole public interface, so every dialog reaches the
// camera through the table of the camera it works on: each camera family's
// library fills its own table (family_library.h). Entries a build does not
// export fall back to the library's "not supported" answers.
#pragma once

#include "camctl.h"

namespace kvremote {

struct CamctlApi {
    // Opening, closing, reset.
    int (*openCamera)(const char *port, void **handle) = nullptr;
    int (*closeCom)(void *handle) = nullptr;
    int (*resetCamera)(void *handle) = nullptr;
    float (*getJiffy)(void *handle) = nullptr;
    // Properties.
    int (*getProperty)(void *handle, const char *name, CameraValue *out) = nullptr;
    int (*setProperty)(void *handle, const char *name, CameraValue *in) = nullptr;
    int (*getFirstProperty)(void *handle, const char **name, CameraValue *out) = nullptr;
    int (*getNextProperty)(void *handle, const char **name, CameraValue *out) = nullptr;
    // Window and masks.
    int (*readWOI)(void *handle, WOI *out) = nullptr;
    int (*setWOI)(void *handle, const WOI *w) = nullptr;
    int (*readWindowMask)(void *handle, int index, int *first, int *second) = nullptr;
    int (*setWindowMask)(void *handle, int index, int first, int second) = nullptr;
    // Characteristics read by the camera object.
    int (*readGain)(void *handle) = nullptr;
    int (*readCFR)(void *handle) = nullptr;
    int (*readSkim)(void *handle) = nullptr;
    int (*readBitMode)(void *handle) = nullptr;
    int (*setVurIza)(void *handle, int value) = nullptr;
    // EEPROM bytes.
    int (*readEeprom)(void *handle, unsigned address) = nullptr;
    int (*writeEeprom)(void *handle, unsigned address, unsigned value) = nullptr;
    int (*eepromWriteEnable)(void *handle, int on) = nullptr;
    float (*calcReadoutDelay)(void *handle, int width, int height) = nullptr;
    const char *(*getErrorString)(int code) = nullptr;

    // Frame: versions, ports, feedback.
    const char *(*getVersion)(void) = nullptr;
    const char *(*getVersionMajorMinor)(int *major, int *minor) = nullptr;
    const char *(*getCopyright)(void) = nullptr;
    kvFeedbackFn (*setFeedback)(void *handle, kvFeedbackFn fn) = nullptr;
    // Raw open (a camera whose header no longer opens).
    void *(*initCom)(const char *port) = nullptr;
    void *(*openCameraRaw)(int comHandle) = nullptr;
    int (*closeCamera)(void *handle) = nullptr;
    // Registers.
    int (*readReg)(void *handle, int reg) = nullptr;
    int (*writeReg)(void *handle, int reg, int value) = nullptr;
    int (*selectLUT)(void *handle, int lut) = nullptr;
    // Timing.
    float (*readExposureTime)(void *handle) = nullptr;
    float (*readFrameTime)(void *handle) = nullptr;
    int (*setExposureTime)(void *handle, float seconds) = nullptr;
    int (*setFrameTime)(void *handle, float seconds) = nullptr;
    int (*setLinePause)(void *handle, unsigned ticks) = nullptr;
    int (*readLinePause)(void *handle) = nullptr;
    int (*setFlag)(void *handle, int reg, unsigned bit, unsigned value) = nullptr;
    int (*readFlag)(void *handle, int reg, unsigned bit) = nullptr;
    int (*setSync)(void *handle, unsigned value) = nullptr;
    int (*readSync)(void *handle) = nullptr;
    int (*setCFR)(void *handle, unsigned value) = nullptr;
    int (*setFlipImage)(void *handle, unsigned value) = nullptr;
    int (*readFlipImage)(void *handle) = nullptr;
    int (*setCLKSrc)(void *handle, unsigned value) = nullptr;
    int (*readCLKSrc)(void *handle) = nullptr;
    int (*setGain)(void *handle, unsigned value) = nullptr;
    int (*setLVDSClkInv)(void *handle, unsigned value) = nullptr;
    int (*readLVDSClkInv)(void *handle) = nullptr;
    // Window by corners.
    int (*setROI)(void *handle, int x0, int y0, int x1, int y1) = nullptr;
    int (*readROI)(void *handle, int *x0, int *y0, int *x1, int *y1) = nullptr;
    // Characteristics and voltages.
    int (*setDAC)(void *handle, unsigned channel, unsigned value) = nullptr;
    int (*readDACDefaults)(void *handle, int channel) = nullptr;
    int (*readVurIza)(void *handle) = nullptr;
    int (*setVurIza2)(void *handle, int volt1, int volt2, float compression) = nullptr;
    int (*setVurIza2Ex)(void *handle, int volt1, int volt2, float seconds, float compression) = nullptr;
    int (*readVurIza2)(void *handle, int *volt1, int *volt2, float *compression) = nullptr;
    int (*setSkim)(void *handle, int mode) = nullptr;
    int (*setBitMode)(void *handle, unsigned mode) = nullptr;
    int (*setADCResolution)(void *handle, int bits) = nullptr;
    int (*readADCResolution)(void *handle) = nullptr;
    int (*setLUT)(void *handle, int mode) = nullptr;
    // Stored configuration and LUT transfer.
    int (*saveConfig)(void *handle) = nullptr;
    int (*restoreDefault)(void *handle) = nullptr;
    int (*readLUT)(void *handle, int which, unsigned char *buf) = nullptr;
    int (*writeLUT)(void *handle, int which, const unsigned char *data) = nullptr;
    // The port alone, for openCameraRaw: a comio handle or a negative code.
    int (*openCom)(const char *port) = nullptr;
    // The family's property table (names, types, which can be set).
    CameraProperty *(*getPropertyList)(void) = nullptr;
};

// The table of the 1024-family library: the default where no camera decides
// (texts of result codes, versions).
const CamctlApi &camctlApi();

}  // namespace kvremote
