// Opening, identifying, resetting and closing a simulated 1024-family camera.
#include "sim1024_fixture.h"
#include "pty_pair.h"

#include "comio.h"
#include "context.h"

#include <chrono>

namespace {

using kvsim::HeaderVariant;
using kvtest::SimCamera1024;

struct ModelCase {
    uint32_t typeCode;
    int width, height;
    int maxBitDepth;
    uint32_t bitModeMask;
    uint32_t flags;  // besides 0x10000
    int numLUTs;
    float clockPeriod;  // seconds per tick
    int readoutDivider;
};

class OpenModels : public ::testing::TestWithParam<ModelCase> {};

TEST_P(OpenModels, OpensAndDerivesTheTimingBasis) {
    const auto &c = GetParam();
    SimCamera1024 sim(c.typeCode);
    ASSERT_EQ(sim.openResult, 0) << kvGetErrorString(sim.openResult);
    const auto &ctx = *camctl::context(sim.handle);
    EXPECT_EQ(ctx.sensorWidth, c.width);
    EXPECT_EQ(ctx.sensorHeight, c.height);
    EXPECT_EQ(ctx.maxBitDepth, c.maxBitDepth);
    EXPECT_EQ(ctx.bitModeMask, c.bitModeMask);
    EXPECT_EQ(ctx.flags, 0x10000u | c.flags);
    EXPECT_EQ(ctx.numLUTs, c.numLUTs);
    EXPECT_FLOAT_EQ(ctx.clockPeriod, c.clockPeriod);
    EXPECT_FLOAT_EQ(kvGetJiffy(sim.handle), c.clockPeriod);
    EXPECT_EQ(ctx.readoutDivider, c.readoutDivider);
    EXPECT_EQ(ctx.configBase, 93);
}

INSTANTIATE_TEST_SUITE_P(Family1024, OpenModels,
    ::testing::Values(
        // 10-bit, one tap at 28.375 MHz, no LUT
        ModelCase{4, 1024, 1024, 10, 0x80001005u, 0, 0, 1e-6f / 28.375f, 1},
        // 8-bit with a LUT, two taps at 40 MHz
        ModelCase{10, 1024, 1024, 8, 0x80001201u, 0x40, 2, 2e-6f / 40.0f, 1},
        // 8-bit at 80 MHz: two camera taps of a four-tap sensor divide the line pause
        ModelCase{7, 1024, 1024, 8, 0x80001201u, 0x40, 2, 2e-6f / 80.0f, 2},
        // type 27 takes base 93 without looking at the firmware: no divider
        ModelCase{27, 1024, 1024, 8, 0x80001201u, 0x40, 2, 2e-6f / 80.0f, 1},
        ModelCase{14, 752, 582, 10, 0x80001005u, 0, 0, 1e-6f / 28.375f, 1},
        ModelCase{32, 1024, 128, 10, 0x80001005u, 0, 0, 1e-6f / 28.375f, 1}));

}  // namespace
