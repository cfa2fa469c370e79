// Reading a value back after it was written: the camera may take a value as
// another one (a window moved to its 4-column grid, a time cut to clock
// ticks), and a user is told what it holds.
#pragma once

#include "camctl.h"
#include "property_values.h"

#include <string>

namespace kvctl {

struct Readback {
    int result = 0;     // of the read: 0, or the library's code
    bool same = true;   // the camera holds the value asked for
    std::string held;   // what it holds, as text
};

// Reads `row` and compares it with `asked`. Floats count as the same when they
// agree to the six digits kvctl shows them with.
Readback readBack(void *camera, const CameraProperty &row, const ParsedValue &asked);

}  // namespace kvctl
