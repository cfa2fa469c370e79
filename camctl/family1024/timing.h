// Timing in clock ticks, shared by the exposure, frame, line pause and VurIza2
// functions. All return 0, 1 (a value was clipped) or a negative error.
#pragma once

#include "context.h"

#include <cstdint>

namespace camctl::f1024 {

// Width and height of the window in the window registers.
int readWindowSize(void *handle, int *width, int *height);

// Readout delay of a w × h window with the current line pause, in ticks.
int readoutDelayTicks(void *handle, int width, int height, int64_t *ticks);

// Writes the exposure register, clipped to 16..0xFFFFFF. While VurIza2 is on,
// the VurIza2 time is scaled with it so that the compression stays the same.
int writeExposureTicks(void *handle, int64_t n);

// Writes the frame register, clipped to 256..0xFFFFFF.
int writeFrameTicks(void *handle, int64_t n);

// Sets the frame time to m ticks, shortening the exposure when exposure plus
// readout no longer fit: 0, 1 (frame clipped or exposure shortened) or an error.
int setFrameTicks(void *handle, int64_t m);

}  // namespace camctl::f1024
