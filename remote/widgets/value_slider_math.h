// The arithmetic of ValueSlider, free of widgets: parameter values and slider
// positions through the slider's mapping function, the text the field shows,
// and the reading of what a person typed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvremote {

// Maps between parameter values and slider units: direction 1 maps a
// parameter value to slider units, direction 0 maps slider units back.
// `parameter` is the slider's mapping parameter (1.0 for every slider here).
using SliderMap = float (*)(float value, int direction, float parameter);

// The mapping every slider of the program uses.
float identityMap(float value, int direction, float parameter);

struct SliderScale {
    float step = 1.0f;  // parameter units per slider position
    SliderMap map = identityMap;
    float parameter = 1.0f;
};

// Slider position of `value`: trunc(map(value, 1) / step). A quotient that is
// not finite (a zero step) or lies beyond the range of int is held at 0 or at
// the nearer end of int, never converted out of range.
int sliderPosition(const SliderScale &scale, float value);

// Parameter value at slider position `position`: map(position * step, 0).
float valueAtPosition(const SliderScale &scale, int position);

// The field's text for `value`: "%0.2f".
std::string formatSliderValue(float value);

// What a person typed, as a finite number; blanks around it are allowed,
// anything else after it is not. Nothing when the text is no number.
std::optional<float> parseSliderValue(std::string_view text);

// `value` held inside [minimum, maximum] (given either way round).
float clampSliderValue(float value, float minimum, float maximum);

}  // namespace kvremote
