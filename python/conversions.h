// Conversions between what a script speaks (channel names, volts, ROI corners)
// and what the camera library takes (channel numbers, DAC codes, windows).
// Pure functions: no interpreter, no camera.
#pragma once

#include <optional>
#include <string_view>

#include "camctl.h"

namespace kvcam {

// Channel number of a DAC channel name ("VSH", "VB1", ...), compared exactly,
// letter case included; nothing for any other name.
std::optional<unsigned> dacChannel(std::string_view name);

// The 16-bit DAC word for `volts` against the reference `vref`: the 10-bit code
// sits in the top bits, 512 is the reference itself, one step is
// vref * 1.875 / 1024 volts. A result that does not fit 16 bits (or a volts or
// vref value that gives no number) comes back as 0xFFFFFFFF, which the
// library refuses as an invalid value rather than writing a wrapped code.
unsigned dacCodeFromVolts(double volts, double vref);

// Volts of a 16-bit DAC word against `vref` (the low 6 bits carry nothing).
double voltsFromDacCode(int code, double vref);

// The window a pair of inclusive corners (x0, y0)-(x1, y1) covers; nothing when
// a width or height does not fit an int.
std::optional<WOI> windowFromCorners(int x0, int y0, int x1, int y1);

// Inclusive corners of a window, as x0, y0, x1, y1; nothing when a corner does
// not fit an int.
struct Corners {
    int x0, y0, x1, y1;
};
std::optional<Corners> cornersFromWindow(const WOI &w);

}  // namespace kvcam
