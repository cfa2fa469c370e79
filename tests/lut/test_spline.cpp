// The spline and its sampling: the cases the numbers are known for. The
// agreement with an independent natural spline lives in tests/tools
// (test_lut_spline_oracle.py, against scipy).
#include "lut_model.h"
#include "spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kvlut;

namespace {

std::vector<uint8_t> sampled(const std::vector<SplinePoint> &points, size_t size) {
    std::vector<SplineSegment> segments(points.size() - 1);
    ComputeSpline(segments, points);
    std::vector<uint8_t> lut(size, 0xAA);
    SampleSpline(segments, points, lut);
    return lut;
}

TEST(Spline, TwoPointsGiveTheStraightLine) {
    std::vector<SplinePoint> points{{0.0f, 0.2f}, {1.0f, 0.6f}};
    SplineSegment s;
    ComputeSpline(std::span(&s, 1), points);
    EXPECT_FLOAT_EQ(s.a, 0.2f);
    EXPECT_FLOAT_EQ(s.b, 0.4f);
    EXPECT_EQ(s.c, 0.0f);
    EXPECT_EQ(s.d, 0.0f);
}

TEST(Spline, NaturalEndsAndContinuityAtTheInnerPoints) {
    LUTModel m;
    ASSERT_TRUE(m.InitLUT(256));
    auto p = m.points();
    auto s = m.segments();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s.front().c, 0.0f) << "second derivative at x = 0";
    for (size_t k = 0; k + 1 < s.size(); ++k) {
        float h = p[k + 1].x - p[k].x;
        EXPECT_NEAR(EvaluateSegment(s[k], h), p[k + 1].y, 1e-6) << "segment " << k << " misses its end point";
        EXPECT_NEAR(s[k].b + 2 * s[k].c * h + 3 * s[k].d * h * h, s[k + 1].b, 1e-5) << "slope jumps at " << k + 1;
    }
    float h = p[4].x - p[3].x;
    EXPECT_NEAR(2 * s[3].c + 6 * s[3].d * h, 0.0, 1e-5) << "second derivative at x = 1";
}

TEST(SampleSpline, EndsClippingAndTruncation) {
    struct Case {
        const char *what;
        std::vector<SplinePoint> points;
        size_t size;
        size_t index;
        int expected;
    } cases[] = {
        {"default points start at 0", {defaultPoints().begin(), defaultPoints().end()}, 1024, 0, 0},
        {"a curve ending at exactly 1 gives 255", {{0, 0}, {1, 1}}, 256, 255, 255},
        {"just below 1 truncates to 254", {{0, 0}, {1, 0.99999994f}}, 256, 255, 254},
        {"1.5 truncates to 1, it is not rounded", {{0, 0}, {1, 0.5f}}, 256, 3, 1},
        // A steep rise to a flat end overshoots between 0.1 and 0.2 (2.5 % at entry 41).
        {"overshoot above 1 is clipped to 255", {{0, 0}, {0.1f, 0.9f}, {0.2f, 1}, {1, 1}}, 256, 41, 255},
        {"overshoot below 0 is clipped to 0", {{0, 1}, {0.1f, 0.1f}, {0.2f, 0}, {1, 0}}, 256, 41, 0},
    };
    for (const Case &c : cases) {
        auto lut = sampled(c.points, c.size);
        EXPECT_EQ(lut[c.index], c.expected) << c.what;
    }
}

TEST(SampleSpline, OvershootCasesReallyOvershoot) {
    // Keeps the clipping cases above honest: unclipped, the spline leaves 0..1 there.
    std::vector<SplinePoint> points{{0, 0}, {0.1f, 0.9f}, {0.2f, 1}, {1, 1}};
    std::vector<SplineSegment> s(3);
    ComputeSpline(s, points);
    float u = 41.0f / 255.0f;
    EXPECT_GT(EvaluateSegment(s[1], u - 0.1f), 1.02f);
}

TEST(SampleSpline, SegmentsNarrowerThanOneEntryStayInsideTheSegmentArray) {
    // Three segments end between the last two entries of a 4-entry LUT: the
    // sampling moves on once per entry and never past the last segment.
    std::vector<SplinePoint> points{{0, 0}, {0.9990f, 0.5f}, {0.9993f, 0.6f}, {0.9996f, 0.7f}, {1, 1}};
    auto lut = sampled(points, 4);
    for (uint8_t v : lut) EXPECT_NE(v, 0xAA) << "entry left unwritten";
}

TEST(LUTModel, InitAndCurveTypes) {
    LUTModel m;
    EXPECT_FALSE(m.InitLUT(1)) << "one entry carries no curve";
    EXPECT_FALSE(m.hasBuffers());
    ASSERT_TRUE(m.InitLUT(1024));
    EXPECT_EQ(m.pointCount(), 5);
    EXPECT_EQ(m.curveType(), CurveType::Spline);
    m.FillLUTFromSpline();
    EXPECT_EQ(std::vector<uint8_t>(m.lut().begin(), m.lut().end()), sampled({defaultPoints().begin(), defaultPoints().end()}, 1024));
    // Free mode leaves the bytes alone.
    m.setCurveType(CurveType::Free);
    std::fill(m.lut().begin(), m.lut().end(), 7);
    m.FillLUTFromSpline();
    EXPECT_EQ(m.lut()[500], 7);
    // Moved points are put back by SetDefaultPoints.
    m.points()[2] = {0.5f, 0.9f};
    m.SetDefaultPoints();
    EXPECT_EQ(m.points()[2].y, 0.5f);
}

}  // namespace
