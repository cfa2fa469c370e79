// What a point set must be before a spline is made from it, where points land
// on the editor's canvas, and stored sets read straight from the file.
#include "canvas_geometry.h"
#include "spline_points_check.h"
#include "stored_sets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <unistd.h>
#include <vector>

using namespace kvlut;

namespace {

// Each point set comes with either an empty message, meaning accepted, or a fragment that the
// refusal must contain; matching a fragment lets "got 17" check only the count. Points are counted
// from 1 in the messages, so the NaN at index 1 is reported as point 2.
TEST(SplinePointsCheck, RefusalsNameTheBadPoint) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<SplinePoint> points;
        const char *message;  // empty: accepted
    } cases[] = {
        {{{0, 0}, {1, 1}}, ""},
        {{{0, 0}, {0.5f, 1}, {1, 0}}, ""},
        {{{0, 0}}, "needs 2 to 16 points, got 1"},
        {std::vector<SplinePoint>(17, {0, 0}), "got 17"},
        {{{0, 0}, {0.5f, nan}, {1, 1}}, "point 2 (0.5,nan): not a finite number"},
        {{{0, 0}, {0.5f, 1.5f}, {1, 1}}, "point 2 (0.5,1.5): coordinates must lie in 0..1"},
        {{{0, -0.1f}, {1, 1}}, "point 1 (0,-0.1): coordinates must lie in 0..1"},
        {{{0.1f, 0}, {1, 1}}, "point 1 (0.1,0): the first point must have x = 0"},
        {{{0, 0}, {0.5f, 0}, {0.5f, 1}, {1, 1}}, "point 3 (0.5,1): x must rise above that of point 2 (0.5,0)"},
        {{{0, 0}, {0.5f, 0}, {0.9f, 1}}, "point 3 (0.9,1): the last point must have x = 1"},
    };
    for (const Case &c : cases) {
        // An accepted set gives an empty string; any other result is the refusal text.
        std::string got = checkSplinePoints(c.points);
        // An empty message demands exact equality with "", while a fragment only has to appear
        // somewhere in the result.
        if (*c.message == '\0')
            EXPECT_EQ(got, "");
        else
            EXPECT_NE(got.find(c.message), std::string::npos) << "expected \"" << c.message << "\", got \"" << got << "\"";
    }
}

TEST(CanvasGeometry, PointsAndPixels) {
    struct Case {
        SplinePoint point;
        int px, py;
    } cases[] = {
        {{0, 0}, 16, 272}, {{1, 1}, 272, 16}, {{0.5f, 0.5f}, 144, 144},
        {{0.1f, 0.8f}, 41, 68},  // 25.6 and 204.8 truncate to 25 and 204
    };
    for (const Case &c : cases) {
        auto p = kvremote::pointToPixel(c.point);
        EXPECT_EQ(p.x, c.px) << c.point.x;
        EXPECT_EQ(p.y, c.py) << c.point.y;
    }
    // The lowest pixel row inside the plot, 271, stands for y = 1/256.
    auto q = kvremote::pixelToPoint(144, 144);
    EXPECT_EQ(q.x, 0.5f);
    EXPECT_EQ(q.y, 0.5f);
    // These exact float comparisons hold because each pixel is 1/256, a power of two; (144, 144)
    // is 128 pixels from both edges, which gives exactly 0.5.
    q = kvremote::pixelToPoint(16, 271);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 1.0f / 256);
}

// Formatting and then parsing must reproduce each float bit for bit. The list holds values with no
// short decimal form (0.1, 1/3), the largest float below 1 and a tiny 1e-7, so the formatter has
// to print enough digits for all of them.
TEST(StoredNumbers, FloatsComeBackExactly) {
    for (float v : {0.0f, 1.0f, 0.1f, 1.0f / 3, 0.8f, 0.99999994f, 1e-7f}) {
        std::string text = formatStoredFloat(v);
        auto back = parseStoredNumber(text);
        ASSERT_TRUE(back) << text;
        // The parsed value is cast back to float and compared exactly, not within a tolerance.
        EXPECT_EQ(static_cast<float>(*back), v) << text;
    }
    // Parsing refuses a decimal comma and trailing characters rather than reading a leading
    // number.
    EXPECT_FALSE(parseStoredNumber("0,5")) << "the decimal comma of a locale is not a number here";
    EXPECT_FALSE(parseStoredNumber("0.5x"));
    // The integer parser refuses a decimal point even when the fraction is zero.
    EXPECT_FALSE(parseStoredInteger("5.0"));
}

// A configuration file as the toolkit writes it: escaped group names, other
// groups around, a quoted value.
TEST(StoredSetFile, ReadsTheNamedSetAndRefusesBrokenOnes) {
    // The process id in the name keeps parallel runs from sharing one file; the file is removed
    // only if the ASSERTs before the removal pass.
    std::string path = "/tmp/lut_sets_" + std::to_string(getpid()) + ".conf";
    // Group names escape spaces, brackets and '=' with backslashes, and each set's points sit in a
    // "/points" subgroup as x<i> and y<i> keys. "short" claims 3 points but stores only two pairs.
    std::ofstream(path) << "v9k2d7q1z=1\n"
                           "[WindowPositions/MainWindow]\nx=10\n"
                           "[LUTSettings/my\\ set\\ \\[v2\\]\\ \\=\\ ok]\n"
                           "nPoints=3\ncurveType=1\n"
                           "[LUTSettings/my\\ set\\ \\[v2\\]\\ \\=\\ ok/points]\n"
                           "x0=0\ny0=\"0.25\"\nx1=0.5\ny1=0.75\nx2=1\ny2=1\n"
                           "[LUTSettings/short]\nnPoints=3\n[LUTSettings/short/points]\nx0=0\ny0=0\nx1=1\ny1=1\n";
    // The set is looked up by its plain name, so the reader has to undo the escaping in the group
    // names.
    StoredSet s = readStoredSetFromFile(path, "my set [v2] = ok");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.points.size(), 3u);
    // y0 is written quoted in the file, so a quoted value must still read as a number.
    EXPECT_EQ(s.points[0].y, 0.25f);
    EXPECT_EQ(s.points[1].x, 0.5f);
    EXPECT_EQ(s.points[2].y, 1.0f);

    s = readStoredSetFromFile(path, "short");
    EXPECT_TRUE(s.points.empty());
    // A set whose nPoints exceeds its stored keys gives no points at all, and the error names the
    // first missing key.
    EXPECT_NE(s.error.find("\"x2\" is missing"), std::string::npos) << s.error;
    s = readStoredSetFromFile(path, "absent");
    EXPECT_NE(s.error.find("no spline set \"absent\""), std::string::npos) << s.error;
    // A file that cannot be opened gives an error, not an empty set.
    s = readStoredSetFromFile(path + ".none", "x");
    EXPECT_NE(s.error.find("cannot read"), std::string::npos) << s.error;
    std::remove(path.c_str());
}

TEST(StoredSetNames, NamesThatCouldNeverBeFoundAgainAreRefused) {
    // An empty name, the reserved "(default)", a name with a slash and the two dot names are all
    // refused; "(default)" has a message of its own.
    for (const char *bad : {"", "(default)", "a/b", ".", ".."}) EXPECT_NE(checkSetName(bad), "") << bad;
    EXPECT_EQ(checkSetName("(default)"), "Can not overwrite default entries");
    // Spaces, '=', brackets and non-ASCII letters are accepted, the same characters the stored-set
    // file test reads back through the escaping.
    for (const char *good : {"gamma 0.5", "x=[1]", "ü"}) EXPECT_EQ(checkSetName(good), "") << good;
}

}  // namespace
