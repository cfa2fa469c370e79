// The values each property takes, checked before anything is sent: the camera
// would otherwise take a value outside them as another one (a line pause of
// 1000 as 255, a negative exposure as its shortest) or refuse it half-way
// through a settings file.
#pragma once

#include "camctl.h"
#include "property_values.h"

#include <optional>
#include <string>

namespace kvctl {

// Why `value` is outside what `row` takes ("1000 is outside 8..255"), or
// nothing when it is inside or kvctl knows no range for the property. Ranges
// that depend on the camera (exposure limits, sensor size, number of LUTs) are
// read from `camera`; when such a read fails the camera is left to judge.
std::optional<std::string> outOfRange(void *camera, const CameraProperty &row, const ParsedValue &value);

}  // namespace kvctl
