// kvctl's commands call the camctl C interface. kvctl links no camera
// library: these definitions route each call to the function table of the
// family whose library opened the camera (the 1024 family's until then; the
// texts of result codes are the same in both).
#include "camctl.h"
#include "camera_family.h"
#include "comio.h"

namespace {

// cameraApi() is asked again on every call, so each wrapper reaches whichever family table is
// current when it runs, not one fixed at startup.
const kvremote::CamctlApi &api() { return kvctl::cameraApi(); }

}  // namespace

extern "C" {

// Every wrapper below passes its arguments through unchanged and returns the family function's
// result as it is. None checks a handle or a pointer first.
const char *kvGetErrorString(int code) { return api().getErrorString(code); }
const char *kvGetVersion(void) { return api().getVersion(); }
const char *kvGetVersionMajorMinor(int *major, int *minor) { return api().getVersionMajorMinor(major, minor); }
const char *kvGetCopyright(void) { return api().getCopyright(); }
float kvGetJiffy(void *handle) { return api().getJiffy(handle); }
// Unlike the rest, port listing goes to ComPortList directly and not through a family table.
char **kvPortList(void) { return ComPortList(); }
// The previous feedback function comes back from the family library, so a caller can restore it
// later.
kvFeedbackFn kvSetFeedback(void *handle, kvFeedbackFn fn) { return api().setFeedback(handle, fn); }
int kvReadReg(void *handle, int reg) { return api().readReg(handle, reg); }
int kvWriteReg(void *handle, int reg, int value) { return api().writeReg(handle, reg, value); }
int kvReadEeprom(void *handle, unsigned addr) { return api().readEeprom(handle, addr); }
int kvWriteEeprom(void *handle, unsigned addr, unsigned value) { return api().writeEeprom(handle, addr, value); }
int kvEepromWriteEnable(void *handle, int on) { return api().eepromWriteEnable(handle, on); }
// kvSetEepromWEnable and kvSetEepromWDisable are the same family call as kvEepromWriteEnable, with
// on fixed to 1 and to 0.
int kvSetEepromWEnable(void *handle) { return api().eepromWriteEnable(handle, 1); }
int kvSetEepromWDisable(void *handle) { return api().eepromWriteEnable(handle, 0); }
// The family library writes the new handle through the handle argument. Later calls with that
// handle reach the current table, which is expected to be the one that opened it.
int kvOpenCamera(const char *port, void **handle) { return api().openCamera(port, handle); }
void *kvInitCom(const char *port) { return api().initCom(port); }
// comHandle is an int here while kvInitCom returns a pointer; both are passed on as given.
void *kvOpenCameraRaw(int comHandle) { return api().openCameraRaw(comHandle); }
int kvCloseCamera(void *handle) { return api().closeCamera(handle); }
int kvCloseCom(void *handle) { return api().closeCom(handle); }
int kvResetCamera(void *handle) { return api().resetCamera(handle); }
// Property names and value records go to the family library unchanged; it alone decides which
// names it knows.
int kvGetProperty(void *handle, const char *name, CameraValue *out) { return api().getProperty(handle, name, out); }
int kvSetProperty(void *handle, const char *name, CameraValue *in) { return api().setProperty(handle, name, in); }
// kvGetFirstProperty starts an enumeration and kvGetNextProperty continues it. Both must reach the
// same family table for the sequence to hold together.
int kvGetFirstProperty(void *handle, const char **name, CameraValue *out) {
    return api().getFirstProperty(handle, name, out);
}
int kvGetNextProperty(void *handle, const char **name, CameraValue *out) {
    return api().getNextProperty(handle, name, out);
}
// This one carries no kv prefix but is routed the same way, returning the current family's
// property list.
CameraProperty *getPropertyList(void) { return api().getPropertyList(); }
int kvSelectLUT(void *handle, int lut) { return api().selectLUT(handle, lut); }
// Exposure and frame times travel as float seconds, while the line pause travels as an unsigned
// tick count.
float kvReadExposureTime(void *handle) { return api().readExposureTime(handle); }
float kvReadFrameTime(void *handle) { return api().readFrameTime(handle); }
int kvSetExposureTime(void *handle, float seconds) { return api().setExposureTime(handle, seconds); }
int kvSetFrameTime(void *handle, float seconds) { return api().setFrameTime(handle, seconds); }
int kvSetLinePause(void *handle, unsigned ticks) { return api().setLinePause(handle, ticks); }
int kvReadLinePause(void *handle) { return api().readLinePause(handle); }
// The readout delay comes from the family library for the width and height given.
float kvCalcReadoutDelay(void *handle, int width, int height) { return api().calcReadoutDelay(handle, width, height); }
// Flag calls take a register number and a bit, and both are passed on unchanged.
int kvSetFlag(void *handle, int reg, unsigned bit, unsigned value) { return api().setFlag(handle, reg, bit, value); }
int kvReadFlag(void *handle, int reg, unsigned bit) { return api().readFlag(handle, reg, bit); }
int kvSetSync(void *handle, unsigned value) { return api().setSync(handle, value); }
int kvReadSync(void *handle) { return api().readSync(handle); }
int kvSetCFR(void *handle, unsigned value) { return api().setCFR(handle, value); }
int kvReadCFR(void *handle) { return api().readCFR(handle); }
int kvSetFlipImage(void *handle, unsigned value) { return api().setFlipImage(handle, value); }
int kvReadFlipImage(void *handle) { return api().readFlipImage(handle); }
int kvSetCLKSrc(void *handle, unsigned value) { return api().setCLKSrc(handle, value); }
int kvReadCLKSrc(void *handle) { return api().readCLKSrc(handle); }
int kvSetGain(void *handle, unsigned value) { return api().setGain(handle, value); }
int kvReadGain(void *handle) { return api().readGain(handle); }
int kvSetLVDSClkInv(void *handle, unsigned value) { return api().setLVDSClkInv(handle, value); }
int kvReadLVDSClkInv(void *handle) { return api().readLVDSClkInv(handle); }
// The window of interest is passed by pointer in both directions, while the ROI corners travel as
// four separate ints.
int kvSetWOI(void *handle, const WOI *w) { return api().setWOI(handle, w); }
int kvReadWOI(void *handle, WOI *out) { return api().readWOI(handle, out); }
int kvSetROI(void *handle, int x0, int y0, int x1, int y1) { return api().setROI(handle, x0, y0, x1, y1); }
int kvReadROI(void *handle, int *x0, int *y0, int *x1, int *y1) { return api().readROI(handle, x0, y0, x1, y1); }
int kvSetWindowMask(void *handle, int index, int start, int end) {
    return api().setWindowMask(handle, index, start, end);
}
int kvReadWindowMask(void *handle, int index, int *start, int *end) {
    return api().readWindowMask(handle, index, start, end);
}
int kvSetDAC(void *handle, unsigned channel, unsigned value) { return api().setDAC(handle, channel, value); }
int kvReadDACDefaults(void *handle, int channel) { return api().readDACDefaults(handle, channel); }
int kvSetVurIza(void *handle, int value) { return api().setVurIza(handle, value); }
int kvReadVurIza(void *handle) { return api().readVurIza(handle); }
// kvSetVurIza2Ex differs from kvSetVurIza2 by an extra seconds argument ahead of the compression.
int kvSetVurIza2(void *handle, int volt1, int volt2, float compression) {
    return api().setVurIza2(handle, volt1, volt2, compression);
}
int kvSetVurIza2Ex(void *handle, int volt1, int volt2, float seconds, float compression) {
    return api().setVurIza2Ex(handle, volt1, volt2, seconds, compression);
}
int kvReadVurIza2(void *handle, int *volt1, int *volt2, float *compression) {
    return api().readVurIza2(handle, volt1, volt2, compression);
}
int kvSetSkim(void *handle, int mode) { return api().setSkim(handle, mode); }
int kvReadSkim(void *handle) { return api().readSkim(handle); }
int kvSetBitMode(void *handle, unsigned mode) { return api().setBitMode(handle, mode); }
int kvReadBitMode(void *handle) { return api().readBitMode(handle); }
int kvSetADCResolution(void *handle, int bits) { return api().setADCResolution(handle, bits); }
int kvReadADCResolution(void *handle) { return api().readADCResolution(handle); }
int kvSetLUT(void *handle, int mode) { return api().setLUT(handle, mode); }
int kvSaveConfig(void *handle) { return api().saveConfig(handle); }
int kvRestoreDefault(void *handle) { return api().restoreDefault(handle); }
// The LUT buffers belong to the caller and must be large enough for the selected LUT. Their size
// is not passed.
int kvReadLUT(void *handle, int which, unsigned char *buf) { return api().readLUT(handle, which, buf); }
int kvWriteLUT(void *handle, int which, const unsigned char *data) { return api().writeLUT(handle, which, data); }

}  // extern "C"
