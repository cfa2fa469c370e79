// Window correction rules on bare numbers: clipping to the sensor, swapping,
// the narrow-window flag, 4-column alignment and the central-stripe result.
#include "window_rules.h"

#include <gtest/gtest.h>

#include <ostream>

namespace camctl::f1024 {
// Lets gtest print Corners as {x0, y0, x1, y1} when a comparison fails.
void PrintTo(const Corners &c, std::ostream *os) {
    *os << "{" << c.x0 << ", " << c.y0 << ", " << c.x1 << ", " << c.y1 << "}";
}
}  // namespace camctl::f1024

namespace {

using camctl::f1024::Corners;
using camctl::f1024::correctWindow;

// Result 0 means the window was kept and covers the central stripe, and 1 means it was corrected
// and covers it. Result 3 means the final window doesn't cover the stripe, whether it was
// corrected or not.
struct Case {
    const char *what;
    int sensorW, sensorH;
    Corners in;
    Corners out;
    bool corrected;
    int result;
};

// x1 600 becomes 603, so x1 + 1 = 604 is a multiple of 4. x0 1100, off the sensor, lands on 1020,
// the start of the last 4-column group. The width-6 window 448..453 only grows to 455, which still
// doesn't reach 575.
const Case kCases[] = {
    {"full sensor kept", 1024, 1024, {0, 0, 1023, 1023}, {0, 0, 1023, 1023}, false, 0},
    {"exactly the central 128 columns", 1024, 1024, {448, 0, 575, 9}, {448, 0, 575, 9}, false, 0},
    {"left of the centre leaves the stripe", 1024, 1024, {0, 0, 447, 1023}, {0, 0, 447, 1023}, false, 3},
    {"right of the centre leaves the stripe", 1024, 1024, {452, 0, 1023, 1023}, {452, 0, 1023, 1023}, false, 3},
    {"right edge widened to 4k+3", 1024, 1024, {0, 0, 600, 10}, {0, 0, 603, 10}, true, 1},
    {"left edge lowered to 4k", 1024, 1024, {2, 0, 1023, 10}, {0, 0, 1023, 10}, true, 1},
    {"reversed corners swapped", 1024, 1024, {575, 10, 448, 0}, {448, 0, 575, 10}, true, 1},
    {"last column and line pulled onto the sensor", 1024, 1024, {0, 0, 1500, 2000}, {0, 0, 1023, 1023}, true, 1},
    {"first column beyond the sensor", 1024, 1024, {1100, 0, 1200, 10}, {1020, 0, 1023, 10}, true, 3},
    {"first line beyond the sensor", 1024, 1024, {0, 1500, 1023, 1600}, {0, 1023, 1023, 1023}, true, 1},
    {"negative corners pulled to 0", 1024, 1024, {-8, -1, 1023, 10}, {0, 0, 1023, 10}, true, 1},
    // Narrower than 8 columns: flagged, not widened beyond the alignment, and
    // never spanning the centre.
    {"width 6 flagged, only aligned", 1024, 1024, {448, 0, 453, 0}, {448, 0, 455, 0}, true, 3},
    {"width 8 is not narrow", 1024, 1024, {448, 0, 455, 0}, {448, 0, 455, 0}, false, 3},
    {"752 sensor: full width", 752, 582, {0, 0, 751, 581}, {0, 0, 751, 581}, false, 0},
    {"752 sensor: centre is at column 376", 752, 582, {316, 0, 751, 581}, {316, 0, 751, 581}, false, 3},
    {"1024x128 sensor: last line 127", 1024, 128, {0, 0, 1023, 1023}, {0, 0, 1023, 127}, true, 1},
};

TEST(WindowRules, CorrectionTable) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        auto cw = correctWindow(c.in, c.sensorW, c.sensorH);
        EXPECT_EQ(c.out, cw.corners);
        EXPECT_EQ(c.corrected, cw.corrected);
        EXPECT_EQ(c.result, cw.result);
    }
}

// Every corrected window fits the sensor and the 4-column grid, whatever came in.
TEST(WindowRules, ResultAlwaysFitsSensorAndGrid) {
    // The values sit on each side of zero, of the stripe bounds 448 and 575 and of the sensor
    // edge. y serves as both y0 and y1, which gives 11 * 11 * 11 = 1331 windows.
    const int values[] = {-5, 0, 3, 447, 448, 575, 576, 1021, 1023, 1024, 5000};
    for (int x0 : values)
        for (int x1 : values)
            for (int y : values) {
                // Reversed and off-sensor pairs come in too, because x0 and x1 run over every
                // combination.
                auto cw = correctWindow({x0, y, x1, y}, 1024, 1024);
                const Corners &c = cw.corners;
                SCOPED_TRACE(testing::Message() << "x0=" << x0 << " x1=" << x1 << " y=" << y);
                EXPECT_GE(c.x0, 0);
                EXPECT_LE(c.x0, c.x1);
                EXPECT_LE(c.x1, 1023);
                EXPECT_EQ(0, c.x0 % 4);
                EXPECT_EQ(0, (c.x1 + 1) % 4);
                EXPECT_GE(c.y0, 0);
                EXPECT_LE(c.y0, c.y1);
                EXPECT_LE(c.y1, 1023);
            }
}

}  // namespace
