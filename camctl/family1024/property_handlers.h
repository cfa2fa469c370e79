// Get and set functions behind the 1024-family property table. Each has the
// property signature: 0 or an error, 32 when the camera lacks the feature.
#pragma once

#include "camctl.h"
#include "common_properties.h"

namespace camctl {

// Stored voltages: the word at an EEPROM address, or at an offset from the
// configuration base. A store writes the word at every address given.
int readStoredVoltage(void *handle, unsigned addr, CameraValue *v);
int writeStoredVoltage(void *handle, unsigned channel, const unsigned *addrs, int count, CameraValue *v);
// The configuration base of an identified camera, or -892 when the open found
// no usable header and the base is unknown.
int configBase(void *handle);

template <unsigned Addr> int getStoredVoltage(void *handle, CameraValue *v) {
    return readStoredVoltage(handle, Addr, v);
}
template <unsigned Addr, unsigned Channel> int setStoredVoltage(void *handle, CameraValue *v) {
    const unsigned addrs[] = {Addr};
    return writeStoredVoltage(handle, Channel, addrs, 1, v);
}
template <unsigned Offset> int getBaseVoltage(void *handle, CameraValue *v) {
    int base = configBase(handle);
    if (base < 0) return base;
    return readStoredVoltage(handle, static_cast<unsigned>(base) + Offset, v);
}
template <unsigned Offset, unsigned Channel> int setBaseVoltage(void *handle, CameraValue *v) {
    int base = configBase(handle);
    if (base < 0) return base;
    const unsigned addrs[] = {static_cast<unsigned>(base) + Offset};
    return writeStoredVoltage(handle, Channel, addrs, 1, v);
}
// The low offset voltage also becomes the power-on default of DAC channel 5.
int setOffsetLowVoltage(void *handle, CameraValue *v);

// Live voltages in the register pairs behind mask bank 0 (low register, channel).
int readRegisterVoltage(void *handle, int reg, CameraValue *v);
int writeRegisterVoltage(void *handle, int reg, unsigned channel, CameraValue *v);

template <int Reg> int getRegisterVoltage(void *handle, CameraValue *v) {
    return readRegisterVoltage(handle, Reg, v);
}
template <int Reg, unsigned Channel> int setRegisterVoltage(void *handle, CameraValue *v) {
    return writeRegisterVoltage(handle, Reg, Channel, v);
}

int getADCOffsets(void *handle, CameraValue *v);
int setADCOffsets(void *handle, CameraValue *v);

// Values derived from the header and the context.
int getResolution(void *handle, CameraValue *v);
int getNumberOfLUTs(void *handle, CameraValue *v);
int getNumberOfWOIMasks(void *handle, CameraValue *v);

// Exposure limits and the VurIza2 compression.
int getMaxExposure(void *handle, CameraValue *v);
int getMinExposure(void *handle, CameraValue *v);
int getComp(void *handle, CameraValue *v);

int setLinePause(void *handle, CameraValue *v);

// Readout modes in registers 12 and 13.
int getAddrPreload(void *handle, CameraValue *v);
int setAddrPreload(void *handle, CameraValue *v);
int getLineHopping(void *handle, CameraValue *v);
int setLineHopping(void *handle, CameraValue *v);
int getMROI(void *handle, CameraValue *v);
int setMROI(void *handle, CameraValue *v);


int getTriggerMode(void *handle, CameraValue *v);
int setTriggerMode(void *handle, CameraValue *v);

int getDigitalGain(void *handle, CameraValue *v);
int setDigitalGain(void *handle, CameraValue *v);

int getActiveLUT(void *handle, CameraValue *v);
int setActiveLUT(void *handle, CameraValue *v);

}  // namespace camctl
