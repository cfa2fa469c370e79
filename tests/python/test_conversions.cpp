// DAC channel names, volts <-> DAC words and ROI corners <-> windows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "conversions.h"

namespace {

// Only the six exact upper-case names map to a channel; lower or mixed case, a trailing space, a
// bare prefix and an unknown suffix all give no channel.
TEST(DacChannel, NamesAreExactAndCaseSensitive) {
    struct Case {
        const char *name;
        int channel;  // -1: not a channel
    };
    const Case cases[] = {
        {"VSH", 3}, {"VB1", 0}, {"VB2", 1}, {"VB3", 2}, {"VLL", 4}, {"VGO", 5},
        {"vll", -1}, {"Vll", -1}, {"Vref", -1}, {"", -1}, {"VLL ", -1}, {"VB", -1}, {"VB4", -1},
    };
    for (const Case &c : cases) {
        auto ch = kvcam::dacChannel(c.name);
        // An empty optional is recorded as -1, so both outcomes are checked by the one EXPECT.
        int got = ch ? static_cast<int>(*ch) : -1;
        EXPECT_EQ(c.channel, got) << "name \"" << c.name << "\"";
    }
}

TEST(DacConversion, VoltsToCode) {
    struct Case {
        double volts, vref;
        unsigned code;
    };
    // The 10-bit DAC code sits in the top bits of a 16-bit word (shifted left by 6), and code 512
    // is the reference itself. At vref 1.25, 1.25 + 1.5 steps is code 513.5, which truncates to
    // 513 and gives the word 513 << 6 = 0x8040.
    const double step = 1.25 * 1.875 / 1024;  // volts per code step at vref 1.25
    const Case cases[] = {
        {1.25, 1.25, 0x8000},                    // the reference is code 512
        {2.5, 2.5, 0x8000},
        {1.25 + step * 1.5, 1.25, 513u << 6},    // truncated toward zero, not rounded
        {1.25 - step * 0.5, 1.25, 511u << 6},
        {1.25 + step * 511.5, 1.25, 0xFFC0},     // top code
        {1.25 - step * 511.5, 1.25, 0x0000},     // bottom code
        {1.25 + step * 512.5, 1.25, 0xFFFFFFFF}, // code 1024 would not fit 16 bits
        {1.25 - step * 513, 1.25, 0xFFFFFFFF},   // negative code would wrap
        {1.0, 0.0, 0xFFFFFFFF},                  // no reference: no number
        {std::nan(""), 1.25, 0xFFFFFFFF},
        {std::numeric_limits<double>::infinity(), 1.25, 0xFFFFFFFF},
        {1e300, 1.25, 0xFFFFFFFF},
    };
    // 0xFFFFFFFF is the one result for any input that gives no valid word: out of range, zero
    // reference, NaN, infinity.
    for (const Case &c : cases)
        EXPECT_EQ(c.code, kvcam::dacCodeFromVolts(c.volts, c.vref))
            << std::hex << "volts " << c.volts << " vref " << c.vref;
}

TEST(DacConversion, CodeToVolts) {
    EXPECT_DOUBLE_EQ(1.25, kvcam::voltsFromDacCode(0x8000, 1.25));
    // Code 0 lies 512 steps below the reference: 512 * 1.875 / 1024 = 0.9375 of vref.
    EXPECT_DOUBLE_EQ(1.25 * (1 - 0.9375), kvcam::voltsFromDacCode(0x0000, 1.25));
    // The low 6 bits of a DAC word carry nothing.
    EXPECT_DOUBLE_EQ(kvcam::voltsFromDacCode(0x8000, 2.0), kvcam::voltsFromDacCode(0x803F, 2.0));
    // Code 768 lies 256 steps above the reference: 256 * 1.875 / 1024 = 0.25 * 1.875 of vref.
    EXPECT_DOUBLE_EQ(2.0 * (1 + 0.25 * 1.875), kvcam::voltsFromDacCode(768 << 6, 2.0));
}

// Each of the 1024 codes, turned into volts and back, must give its own word again. Because
// volts-to-code truncates, this holds only if rounding error never leaves a code just below its
// integer.
TEST(DacConversion, EveryCodeSurvivesARoundTrip) {
    for (double vref : {1.25, 2.0}) {
        for (unsigned code = 0; code < 1024; ++code) {
            double volts = kvcam::voltsFromDacCode(static_cast<int>(code << 6), vref);
            ASSERT_EQ(code << 6, kvcam::dacCodeFromVolts(volts, vref))
                << std::hex << "code 0x" << code << " vref " << vref << " volts " << volts;
        }
    }
}

// The second corner is inclusive, so width = x1 - x0 + 1: 0..639 gives 640, equal corners give 1,
// and (10, 3) gives 3 - 10 + 1 = -6. Going back, cornersFromWindow must restore x1 and y1 in every
// case.
TEST(RoiCorners, CornersToWindowAndBack) {
    struct Case {
        int x0, y0, x1, y1;
        WOI w;
    };
    const Case cases[] = {
        {0, 0, 639, 479, {0, 0, 640, 480}},
        {4, 8, 4, 8, {4, 8, 1, 1}},
        {100, 50, 99, 49, {100, 50, 0, 0}},
        {10, 10, 3, 2, {10, 10, -6, -7}},  // reversed corners pass on; the camera swaps them
    };
    for (const Case &c : cases) {
        auto w = kvcam::windowFromCorners(c.x0, c.y0, c.x1, c.y1);
        ASSERT_TRUE(w.has_value());
        EXPECT_EQ(c.w.x, w->x);
        EXPECT_EQ(c.w.y, w->y);
        EXPECT_EQ(c.w.width, w->width) << "corners " << c.x0 << "," << c.x1;
        EXPECT_EQ(c.w.height, w->height) << "corners " << c.y0 << "," << c.y1;
        auto back = kvcam::cornersFromWindow(*w);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(c.x1, back->x1);
        EXPECT_EQ(c.y1, back->y1);
    }
}

// x1 - x0 + 1 must not overflow: INT_MIN..INT_MAX does not fit an int and is refused, while
// 0..INT_MAX-1 gives exactly INT_MAX. Going back, x + width - 1 must also fit, which fails for
// {INT_MAX, width 2} and for {y INT_MIN, height -1}.
TEST(RoiCorners, SizesBeyondIntAreRefused) {
    const int big = std::numeric_limits<int>::max();
    const int small = std::numeric_limits<int>::min();
    EXPECT_FALSE(kvcam::windowFromCorners(small, 0, big, 0).has_value());
    EXPECT_FALSE(kvcam::windowFromCorners(0, small, 0, big).has_value());
    EXPECT_TRUE(kvcam::windowFromCorners(0, 0, big - 1, 0).has_value());
    EXPECT_FALSE(kvcam::cornersFromWindow(WOI{big, 0, 2, 1}).has_value());
    EXPECT_FALSE(kvcam::cornersFromWindow(WOI{0, small, 1, -1}).has_value());
}

}  // namespace
