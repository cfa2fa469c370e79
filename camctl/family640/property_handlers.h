// Get and set functions behind the 640-family property table.
#pragma once

#include "camctl.h"
#include "common_properties.h"

namespace camctl {

int getResolution(void *handle, CameraValue *v);
int getMaxExposure(void *handle, CameraValue *v);
int getMinExposure(void *handle, CameraValue *v);
int getFrameDuration(void *handle, CameraValue *v);
int getPICFirmwareVersion(void *handle, CameraValue *v);
// Register 10 at 0 reads as 1, and at 1 or 2 as 2; any other value is KV_ERR_UNKNOWN_CASE.
int getDecimationY(void *handle, CameraValue *v);
// Always leaves register 10 back at 0 and answers KV_CORRECTED, so the caller must reread.
int setDecimationY(void *handle, CameraValue *v);
int getFastMode(void *handle, CameraValue *v);
// Also resets the pixel period: the link clock when fast, half of it otherwise.
int setFastMode(void *handle, CameraValue *v);
int getVBlank(void *handle, CameraValue *v);
int setVBlank(void *handle, CameraValue *v);
int getADCResolution(void *handle, CameraValue *v);
int setADCResolution(void *handle, CameraValue *v);
int setGainB(void *handle, CameraValue *v);
int setGainG1(void *handle, CameraValue *v);
int setGainG2(void *handle, CameraValue *v);
int setGainR(void *handle, CameraValue *v);
int getSensorExposure(void *handle, CameraValue *v);
int setSensorExposure(void *handle, CameraValue *v);

}  // namespace camctl
