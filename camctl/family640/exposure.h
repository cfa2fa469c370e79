// Exposure of the 640-family sensor: register 8 counts blocks of 502 lines,
// register 9 single lines; register 7 selects whether exposure and readout
// overlap (5) or not (4).
#pragma once

#include "context640.h"

namespace camctl {

constexpr int kLinesPerBlock = 502;

// The exposure in seconds, or a negative error.
float readExposure(Context640 &ctx);

// Writes the exposure for `seconds`: 0, 3 when the overlap mode changed, or an
// error (-921 for a negative or too long time, -892 without a pixel clock).
int writeExposure(Context640 &ctx, float seconds);

// The readout time when it exceeds the exposure, else 0; or a negative error.
float readoutDelay(Context640 &ctx);

}  // namespace camctl
