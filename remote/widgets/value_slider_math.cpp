/*
 * Converts between parameter values and integer slider positions through a SliderScale's mapping
 * function and step, and formats and parses the text of the slider's field. The functions keep no
 * state; ValueSlider calls them on every drag, typed entry and range change.
 */
#include "value_slider_math.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kvremote {

float identityMap(float value, int, float) { return value; }

int sliderPosition(const SliderScale &scale, float value) {
    // Direction 1 maps the value to slider units. With the identity map and a step of 0.01, a
    // value of 1.237 gives about 123.7 units and so position 123.
    const double units = static_cast<double>(scale.map(value, 1, scale.parameter)) / scale.step;
    if (std::isnan(units)) return 0;
    const double t = std::trunc(units);
    if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(t);
}

float valueAtPosition(const SliderScale &scale, int position) {
    return scale.map(static_cast<float>(position) * scale.step, 0, scale.parameter);
}

std::string formatSliderValue(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f", static_cast<double>(value));
    return text;
}

std::optional<float> parseSliderValue(std::string_view text) {
    const std::string s(text);
    const char *begin = s.c_str();
    char *end = nullptr;
    errno = 0;
    const float v = std::strtof(begin, &end);
    // errno is cleared before strtof, so an ERANGE here comes from this call; overflowed and
    // infinite numbers are refused.
    if (end == begin || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return std::nullopt;
    return v;
}

float clampSliderValue(float value, float minimum, float maximum) {
    // Limits given either way round are put in order first, because std::clamp needs a minimum
    // that is not above the maximum.
    if (minimum > maximum) std::swap(minimum, maximum);
    return std::clamp(value, minimum, maximum);
}

}  // namespace kvremote
