// Two cameras open at once, on one thread and on two: what one camera's
// property reads hand out stays that camera's, and enumerations on two
// threads each see the whole table.
#include "sim1024_fixture.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

using kvtest::SimCamera1024;

namespace {

constexpr uint32_t kSquare = 4;   // QS-D1024-28-CL-10: 1024 x 1024, no LUT
constexpr uint32_t kNarrow = 14;  // QS-D752-28-CL-10: 752 x 582, no LUT

// Copies an array value out of the CameraValue. A non-array value or a null array gives an empty
// vector.
std::vector<int> values(const CameraValue &v) {
    if (v.type != CV_ARRAY || v.value.a == nullptr) return {};
    return std::vector<int>(v.value.a, v.value.a + v.count);
}

// Walks the property table from first to next, counting rows until a call returns 0 or hands back
// no name.
int rowCount(void *handle) {
    const char *name = nullptr;
    CameraValue v{};
    int rows = 0;
    for (int r = kvGetFirstProperty(handle, &name, &v); r != 0 && name != nullptr;
         r = kvGetNextProperty(handle, &name, &v))
        ++rows;
    return rows;
}

}  // namespace

TEST(TwoCameras, ArrayValuesStayThoseOfTheirCamera) {
    SimCamera1024 a(kSquare), b(kNarrow);
    ASSERT_EQ(a.openResult, 0);
    ASSERT_EQ(b.openResult, 0);
    // The windows and sizes differ between the cameras, so a value leaking from b into a's reading
    // would fail the comparison.
    WOI wa{64, 32, 512, 256}, wb{0, 0, 752, 582};
    ASSERT_GE(kvSetWOI(a.handle, &wa), 0);
    ASSERT_GE(kvSetWOI(b.handle, &wb), 0);
    int offsets[4] = {1, 2, 3, 4};
    CameraValue set{};
    set.value.a = offsets;
    set.type = CV_ARRAY;
    set.count = 4;
    // Camera b gets its own ADC offsets, so each of the three properties has a value of its own on
    // b.
    ASSERT_EQ(kvSetProperty(b.handle, "NV_ADCOffsets", &set), 0);

    struct Case {
        const char *name;
        std::vector<int> fromA;
    } cases[] = {
        {"Resolution", {1024, 1024}},
        {"WOI", {64, 32, 512, 256}},
        {"NV_ADCOffsets", {kvsim::kFactoryAdcOffsets.begin(), kvsim::kFactoryAdcOffsets.end()}},
    };
    for (const auto &c : cases) {
        CameraValue va{}, vb{};
        ASSERT_EQ(kvGetProperty(a.handle, c.name, &va), 0) << c.name;
        ASSERT_EQ(values(va), c.fromA) << c.name;
        ASSERT_EQ(kvGetProperty(b.handle, c.name, &vb), 0) << c.name;
        // va is checked again after b's read: if both handles shared one buffer for array values,
        // b's read would have overwritten what a handed out.
        EXPECT_EQ(values(va), c.fromA) << c.name << ": reading the other camera changed this camera's value";
        EXPECT_NE(values(vb), c.fromA) << c.name;
    }
}

TEST(TwoCameras, EnumerationsOnTwoThreadsEachSeeTheWholeTable) {
    SimCamera1024 a(kSquare), b(kNarrow);
    ASSERT_EQ(a.openResult, 0);
    ASSERT_EQ(b.openResult, 0);
    // Counts taken on this thread alone serve as the reference for the threaded rounds.
    const int rowsA = rowCount(a.handle), rowsB = rowCount(b.handle);
    ASSERT_GT(rowsA, 0);
    ASSERT_GT(rowsB, 0);
    for (int round = 0; round < 3; ++round) {
        int gotA = 0, gotB = 0;
        // The latch holds both threads until each has arrived, so the two enumerations overlap.
        std::latch start(2);
        std::thread ta([&] {
            start.arrive_and_wait();
            gotA = rowCount(a.handle);
        });
        std::thread tb([&] {
            start.arrive_and_wait();
            gotB = rowCount(b.handle);
        });
        ta.join();
        tb.join();
        EXPECT_EQ(gotA, rowsA) << "round " << round;
        EXPECT_EQ(gotB, rowsB) << "round " << round;
    }
}
