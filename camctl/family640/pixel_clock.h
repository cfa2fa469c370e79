// The pixel clock of a 640-family camera and the timing values derived from it.
#pragma once

#include "context640.h"

namespace camctl {

// The header's clock in MHz, halved when the camera link runs at half rate
// (type codes 0x37 and 0x38 whose port reports 0). A negative error, or 0 for
// a header without a clock.
float linkPixelClock(Context640 &ctx);

// linkPixelClock, halved again when "FastMode" reads 0.
float pixelClock(Context640 &ctx);

// Sets the pixel period (and the frame's clock period) for a clock in MHz.
// False, with nothing changed, for a clock that is not positive.
bool setPixelPeriod(Context640 &ctx, float clockMHz);

// Reads registers 5 and 6 (horizontal and vertical blanking) into the
// context: 0 or an error.
int readBlanking(Context640 &ctx);

// Line time = (horizontal blanking + 671) pixel clocks; readout time = line
// time x (vertical blanking + window height + 2). Seconds.
float lineTime(const Context640 &ctx);
float readoutTime(const Context640 &ctx);

}  // namespace camctl
