// Tick arithmetic on bare numbers: seconds to ticks, register clips and the
// readout delay formula.
#include "ticks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace camctl::f1024;

// Seconds divide by the period and truncate toward zero. For example, 2.9 / 0.25 = 11.6 gives 11,
// and -1.1 / 0.25 = -4.4 gives -4. A time of 1e30 s is held at 4e18 ticks instead of overflowing
// int64.
TEST(TimingTicks, SecondsToTicksTruncatesTowardZero) {
    struct Case {
        double seconds, period;
        int64_t ticks;
    } cases[] = {
        {2.9, 0.25, 11},     // 11.6
        {3.0, 0.25, 12},
        {-1.1, 0.25, -4},    // -4.4, toward zero
        {0.0, 0.25, 0},
        {1e30, 0.25, 4000000000000000000},  // held, not overflowed
    };
    for (const auto &c : cases) {
        // t starts at -1, so a call that returned 0 without writing would show.
        int64_t t = -1;
        ASSERT_EQ(0, secondsToTicks(c.seconds, c.period, &t)) << c.seconds;
        EXPECT_EQ(c.ticks, t) << c.seconds << " s at " << c.period;
    }
}

// A zero or negative period is a header fault, and a NaN time is an invalid value.
TEST(TimingTicks, SecondsToTicksRefusesWhatCannotBeConverted) {
    int64_t t = 77;
    EXPECT_EQ(KV_ERR_HEADER_INVALID, secondsToTicks(1.0, 0.0, &t)) << "no clock period";
    EXPECT_EQ(KV_ERR_HEADER_INVALID, secondsToTicks(1.0, -1e-7, &t)) << "negative clock period";
    EXPECT_EQ(KV_ERR_INVALID_VALUE, secondsToTicks(std::nan(""), 1e-7, &t));
    EXPECT_EQ(77, t) << "refusals leave the output alone";
}

// Ticks are pause / divider + h * (pause / divider + w / taps) + 64. For pause 9, divider 2, taps
// 4 and a 6 x 1 window, that gives 4 + 1 * (4 + 1) + 64 = 73.
TEST(TimingTicks, ReadoutDelay) {
    struct Case {
        int pause, divider, taps, w, h;
        int64_t ticks;
    } cases[] = {
        {10, 1, 2, 1024, 1024, 10 + 1024 * (10 + 512) + 64},
        {10, 2, 2, 1024, 1024, 5 + 1024 * (5 + 512) + 64},  // pause counted per divider
        {9, 2, 4, 6, 1, 4 + 1 * (4 + 1) + 64},              // both divisions truncate
        {8, 1, 1, 0, 0, 8 + 64},
        {10, 0, 0, 100, 2, 10 + 2 * (10 + 100) + 64},       // no taps or divider: taken as 1
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.ticks, readoutTicks(c.pause, c.divider, c.taps, c.w, c.h))
            << "pause " << c.pause << " divider " << c.divider << " taps " << c.taps << " " << c.w << "x" << c.h;
}

// clipped becomes true only when the value moved: 10 rises to the frame minimum 256, and 0x1000000
// drops to 0xFFFFFF. The value 16 already meets the exposure minimum.
TEST(TimingTicks, Clip) {
    bool clipped = false;
    EXPECT_EQ(256, clipTicks(10, kFrameMin, kTimingMax, &clipped));
    EXPECT_TRUE(clipped);
    EXPECT_EQ(0xFFFFFF, clipTicks(0x1000000, kExposureMin, kTimingMax, &clipped));
    EXPECT_TRUE(clipped);
    EXPECT_EQ(16, clipTicks(16, kExposureMin, kTimingMax, &clipped));
    EXPECT_FALSE(clipped);
}

}  // namespace
