// The LUT editor's canvas without a window: what it draws for a LUT, how a
// Free-mode stroke changes the bytes, how a dragged handle moves.
#include "canvas_rules.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace kvremote;
using kvlut::LUTModel;

namespace {

// Entry i holds i * 256 / n, so 1024 entries give i / 4 and 64 entries give 4i.
std::vector<uint8_t> ramp(size_t n) {
    std::vector<uint8_t> lut(n);
    for (size_t i = 0; i < n; ++i) lut[i] = static_cast<uint8_t>(i * 256 / n);
    return lut;
}

// The pixel of canvas column c at LUT value v.
int px(int c) { return 16 + c; }
// The plot starts at x = 16, and y = 272 is value 0, so value 255 sits at y 17.
int py(int v) { return 272 - v; }

// With 1024 entries, each of the 256 columns heads four entries, so column 10 heads entry 40. The
// heads of the neighbouring columns, entries 36 and 44, keep their values, as do both ends of the
// LUT.
TEST(FreeStroke, DeepLUTSetsTheColumnHeadAndFillsTowardsBothNeighbours) {
    auto lut = ramp(1024);  // lut[i] = i / 4
    const auto before = lut;
    freeStroke(lut, px(10), py(200));
    EXPECT_EQ(lut[40], 200) << "column 10 heads entry 40";
    // Entries 37..39 run from the previous head lut[36] = 9 up to 200 in steps
    // of (200 - 9) / 4, truncated; 41..43 from the next head lut[44] = 11.
    for (int m = 1; m < 4; ++m) {
        EXPECT_EQ(lut[36 + m], static_cast<int>(9 + m * (200.0 - 9) / 4)) << 36 + m;
        EXPECT_EQ(lut[44 - m], static_cast<int>(11 + m * (200.0 - 11) / 4)) << 44 - m;
    }
    for (size_t i : {size_t{0}, size_t{36}, size_t{44}, size_t{1023}}) EXPECT_EQ(lut[i], before[i]) << i;
}

// Changed counts are upper bounds. For the last column there is no next head, so 1021..1023 take
// the value itself and 1017..1019 fill up from 1016. Column 0 fills towards lut[4] = 1: entry 1 is
// 100 - 99/4 = 75 and entry 3 is 100 - 3 * 99/4 = 25, both truncated. With 64 entries, column 103
// maps to entry 25. With 2 entries, column 200 maps to entry 1.
TEST(FreeStroke, ColumnsAtTheEdgesAndShallowLUTs) {
    struct Case {
        const char *what;
        size_t entries;
        int x, y;
        std::vector<std::pair<size_t, int>> expected;  // entry, value
        size_t changed;                                  // entries that differ from the ramp
    } cases[] = {
        {"last column fills the rest of its group", 1024, px(255), py(30), {{1020, 30}, {1021, 30}, {1023, 30}}, 4 + 3},
        {"pointer right of the plot is column 255", 1024, px(300), py(30), {{1020, 30}, {1023, 30}}, 4 + 3},
        {"pointer left of the plot is column 0", 1024, 0, py(100), {{0, 100}, {1, 75}, {3, 25}}, 4},
        {"value above the plot is 255", 256, px(5), -40, {{5, 255}}, 1},
        {"256 entries: only the entry under the pointer", 256, px(100), py(7), {{100, 7}}, 1},
        {"64 entries: an entry spans four columns", 64, px(103), py(9), {{25, 9}}, 1},
        {"2 entries", 2, px(200), py(250), {{1, 250}}, 1},
    };
    for (const Case &c : cases) {
        auto lut = ramp(c.entries);
        const auto before = lut;
        freeStroke(lut, c.x, c.y);
        for (auto [i, v] : c.expected) EXPECT_EQ(lut[i], v) << c.what << ", entry " << i;
        size_t changed = 0;
        for (size_t i = 0; i < lut.size(); ++i) changed += lut[i] != before[i];
        EXPECT_LE(changed, c.changed) << c.what;
    }
}

// A point's y is the mean of its column's four entries, truncated, and its x is 16 plus the
// column. With 64 entries each entry spans four columns: column 7 reads entry 1 = 4 and column 255
// reads entry 63 = 252.
TEST(FreeCurve, ColumnMeansAndShallowLUTs) {
    std::vector<uint8_t> lut(1024, 0);
    lut[8] = 10;
    lut[9] = 11;  // column 2: (10 + 11 + 0 + 0) / 4 = 5
    auto points = freeCurve(lut);
    EXPECT_EQ(points[2].x, 18);
    EXPECT_EQ(points[2].y, 272 - 5);
    auto shallow = freeCurve(ramp(64));  // entry k = 4k covers columns 4k..4k+3
    EXPECT_EQ(shallow[0].y, 272);
    EXPECT_EQ(shallow[7].y, 272 - 4);
    EXPECT_EQ(shallow[255].y, 272 - 252);
}

// A 256-entry LUT starts with 5 points, giving 4 segments of 8 lines each, from (16, 272) to (272,
// 17). Each line starts at the x where the previous one ended. A model without buffers gives no
// lines.
TEST(SplineCurve, EightPiecesPerSegmentFromPointToPoint) {
    LUTModel m;
    ASSERT_TRUE(m.InitLUT(256));
    auto lines = splineCurve(m);
    ASSERT_EQ(lines.size(), 4u * 8);
    EXPECT_EQ(lines.front().from.x, 16);
    EXPECT_EQ(lines.front().from.y, 272);
    EXPECT_EQ(lines.back().to.x, 272);
    EXPECT_EQ(lines.back().to.y, 272 - 255) << "the top is limited to 255";
    for (size_t k = 1; k < lines.size(); ++k) EXPECT_EQ(lines[k].from.x, lines[k - 1].to.x) << k;
    EXPECT_TRUE(splineCurve(LUTModel{}).empty()) << "no buffers, nothing to draw";
}

class Drag : public ::testing::Test {
protected:
    // Each test starts from a fresh 1024-entry model and handles built from its points.
    void SetUp() override {
        ASSERT_TRUE(model.InitLUT(1024));
        handles = handlesForPoints(model);
    }
    LUTModel model;
    PointList handles;
};

TEST_F(Drag, HandlesSitOnTheirPointsAndAreHitAroundTheMarker) {
    // The default points sit at x = 0, 0.25 .. 1, which map to 16 + 256x. A handle's index is its
    // point's position.
    const float xs[] = {16, 80, 144, 208, 272}, ys[] = {272, 247, 144, 68, 16};
    ASSERT_EQ(handles.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(handles[k].x, xs[k]);
        EXPECT_EQ(handles[k].y, ys[k]);
        EXPECT_EQ(handles[k].index, static_cast<int>(k));
    }
    // The hit rectangle of the middle handle runs from (134, 134) over 18 pixels.
    EXPECT_EQ(hitHandle(handles, 134, 134), 2);
    EXPECT_EQ(hitHandle(handles, 151, 151), 2);
    EXPECT_EQ(hitHandle(handles, 152, 144), -1);
    EXPECT_EQ(hitHandle(handles, 133, 144), -1);
}

TEST_F(Drag, InnerPointsStopTwoPixelsShortOfTheirNeighbours) {
    struct Case {
        const char *what;
        int x, y;
        float handleX;
        bool limited;
    } cases[] = {
        {"onto the next point", 208, 100, 206, true},
        {"past the next point", 250, 100, 206, true},
        {"onto the previous point", 80, 100, 82, true},
        {"free move", 150, 120, 150, false},
        {"below the plot", 150, 400, 150, false},
    };
    for (const Case &c : cases) {
        // SetUp runs again so each case starts from the untouched model and handles.
        SetUp();
        const auto segmentsBefore = std::vector(model.segments().begin(), model.segments().end());
        EXPECT_EQ(dragHandle(model, handles, 2, c.x, c.y), c.limited) << c.what;
        EXPECT_EQ(handles[2].x, c.handleX) << c.what;
        // Handle y is clamped to 16..271. Model coordinates are x = (handleX - 16) / 256 and y =
        // (272 - y) / 256. A move towards a neighbour at 208 or 80 stops at 206 or 82, and segment
        // 1 is recomputed only when the move was not limited.
        int y = std::clamp(c.y, 16, 271);
        EXPECT_EQ(handles[2].y, y) << c.what;
        EXPECT_EQ(model.points()[2].x, (c.handleX - 16) / 256) << c.what;
        EXPECT_EQ(model.points()[2].y, ((256.0f - y) + 16) / 256) << c.what;
        bool recomputed = model.segments()[1].d != segmentsBefore[1].d;
        EXPECT_EQ(recomputed, !c.limited) << c.what << ": the spline follows unless the move was limited";
    }
}

TEST_F(Drag, EndPointsMoveOnlyVertically) {
    for (size_t which : {size_t{0}, size_t{4}}) {
        // Each end point keeps its x while y follows the pointer. Dragging to -5 clamps y to 16,
        // which gives model y (272 - 16) / 256 = 1.0.
        const float x = handles[which].x, px = model.points()[which].x;
        dragHandle(model, handles, which, 150, 100);
        EXPECT_EQ(handles[which].x, x);
        EXPECT_EQ(handles[which].y, 100);
        EXPECT_EQ(model.points()[which].x, px);
        EXPECT_EQ(model.points()[which].y, (256.0f - 100 + 16) / 256);
        dragHandle(model, handles, which, 150, -5);
        EXPECT_EQ(handles[which].y, 16) << "kept inside the plot";
        EXPECT_EQ(model.points()[which].y, 1.0f);
    }
}

}  // namespace
