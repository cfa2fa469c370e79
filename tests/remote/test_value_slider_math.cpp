// ValueSlider arithmetic: positions through the mapping function, reading
// typed text, holding values inside the limits.
#include "value_slider_math.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

using kvremote::SliderScale;

// Direction 1 turns a value into a position and the other direction turns a position back. The
// expected numbers below fit p = 1: 10.4 * 2 = 20.8 truncates to position 20, and 20 / 2 = 10.
float halfMap(float v, int direction, float p) { return direction == 1 ? v * 2 * p : v / (2 * p); }

// The position is value / step truncated toward zero: 1.3 / 0.5 = 2.6 gives 2, 0.25 / 0.01 gives
// 25, and -3.7 gives -3, not -4.
TEST(ValueSliderMath, PositionsTruncateTowardZeroThroughTheMap) {
    struct Case {
        SliderScale scale;
        float value;
        int position;
    } cases[] = {
        {{1.0f}, 42.99f, 42},
        {{1.0f}, -3.7f, -3},  // toward zero, not down
        {{0.5f}, 1.3f, 2},
        {{0.01f}, 0.25f, 25},
        {{1.0f, halfMap}, 10.4f, 20},
        {{1.0f}, 65535.0f, 65535},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kvremote::sliderPosition(c.scale, c.value), c.position) << "value " << c.value << " step "
                                                                          << c.scale.step;
}

// Quotients outside int saturate instead of overflowing: 5 / 0 is +inf and gives INT_MAX, 1 /
// 1e-30 is far above INT_MAX, and -5 / 0 gives INT_MIN. 0 / 0 and a NaN value both come out as 0.
TEST(ValueSliderMath, PositionsBeyondIntStopAtItsEnds) {
    EXPECT_EQ(kvremote::sliderPosition({0.0f}, 5.0f), INT_MAX);   // zero step
    EXPECT_EQ(kvremote::sliderPosition({0.0f}, -5.0f), INT_MIN);
    EXPECT_EQ(kvremote::sliderPosition({1e-30f}, 1.0f), INT_MAX);
    EXPECT_EQ(kvremote::sliderPosition({0.0f}, 0.0f), 0);        // 0/0
    EXPECT_EQ(kvremote::sliderPosition({1.0f}, std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(ValueSliderMath, ValueAtPositionMapsBack) {
    EXPECT_FLOAT_EQ(kvremote::valueAtPosition({0.5f}, 7), 3.5f);
    EXPECT_FLOAT_EQ(kvremote::valueAtPosition({1.0f, halfMap}, 20), 10.0f);
    // Values are shown with two decimals, and a small negative number keeps its minus sign after
    // rounding, giving "-0.00".
    EXPECT_EQ(kvremote::formatSliderValue(3.5f), "3.50");
    EXPECT_EQ(kvremote::formatSliderValue(-0.004f), "-0.00");
}

// Surrounding spaces, exponents and hex are accepted. Trailing characters, a decimal comma, nan,
// inf and 1e40 are refused; 1e40 is above the float range.
TEST(ValueSliderMath, TypedTextIsAFiniteNumberOrNothing) {
    struct Case {
        const char *text;
        bool ok;
        float value;
    } cases[] = {
        {"42.5", true, 42.5f}, {" 7 ", true, 7.0f},   {"-1e2", true, -100.0f}, {"0x10", true, 16.0f},
        {"", false, 0},        {"abc", false, 0},     {"1.5x", false, 0},      {"1,5", false, 0},
        {"nan", false, 0},     {"inf", false, 0},     {"1e40", false, 0},
    };
    for (const auto &c : cases) {
        const auto v = kvremote::parseSliderValue(c.text);
        EXPECT_EQ(v.has_value(), c.ok) << '"' << c.text << '"';
        if (v && c.ok) {
            EXPECT_FLOAT_EQ(*v, c.value) << c.text;
        }
    }
}

// The limits may come in either order, so with (100, 0) the value 50 stays and 150 is held at 100.
TEST(ValueSliderMath, ClampHoldsTheLimitsEitherWayRound) {
    EXPECT_FLOAT_EQ(kvremote::clampSliderValue(150.0f, 0.0f, 100.0f), 100.0f);
    EXPECT_FLOAT_EQ(kvremote::clampSliderValue(-1.0f, 0.0f, 100.0f), 0.0f);
    EXPECT_FLOAT_EQ(kvremote::clampSliderValue(50.0f, 100.0f, 0.0f), 50.0f);
    EXPECT_FLOAT_EQ(kvremote::clampSliderValue(150.0f, 100.0f, 0.0f), 100.0f);
}

}  // namespace
