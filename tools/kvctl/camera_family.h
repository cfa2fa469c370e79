// The camera family kvctl works with: the function table of the library that
// opened the camera, chosen at open time.
#pragma once

#include "camctl_api.h"
#include "family.h"

namespace kvctl {

// The table every camctl call of kvctl goes through.
const kvremote::CamctlApi &cameraApi();
void useCameraApi(const kvremote::CamctlApi &api);

}  // namespace kvctl
