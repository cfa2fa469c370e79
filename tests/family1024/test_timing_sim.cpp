// Exposure, frame time, line pause and control flags against the simulated
// camera (type 10: 1024 x 1024, two taps on a two-tap sensor, line pause 8).
#include "sim1024_fixture.h"
#include "pty_pair.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Full-window readout at line pause 8 is one pause, then for each of 1024 lines the pause plus
// 1024 / 2 taps = 512 ticks, then 64 more: 8 + 1024 * 520 + 64 = 532552 ticks.
constexpr int kFullReadout = 8 + 1024 * (8 + 512) + 64;  // ticks, line pause 8

// These helpers go straight to the simulated camera's registers, so a case can preset them,
// reopen, call the library and then check what it wrote.
class Timing : public kvtest::Sim1024Test {
protected:
    // Times are 24-bit little-endian values over registers r, r + 1 and r + 2: exposure starts at
    // 15, frame at 21 and the VurIza2 time at 18. For example, 0x180000 sits as 0x00, 0x00, 0x18.
    int reg24(int r) { return camera().reg(r) | camera().reg(r + 1) << 8 | camera().reg(r + 2) << 16; }
    void setReg24(int r, int v) {
        for (int i = 0; i < 3; ++i) camera().setReg(r + i, static_cast<uint8_t>(v >> (8 * i)));
    }
    // Corners go as 16-bit little-endian pairs in registers 24 to 31, in the order x0, y0, x1, y1.
    // Only the camera side changes, so a reopen must follow before the library sees them.
    void setWindow(int x0, int y0, int x1, int y1) {
        const int v[] = {x0, y0, x1, y1};
        for (int i = 0; i < 4; ++i) {
            camera().setReg(24 + 2 * i, static_cast<uint8_t>(v[i] & 0xFF));
            camera().setReg(25 + 2 * i, static_cast<uint8_t>(v[i] >> 8));
        }
    }
    // A time half a tick past `ticks`, so that truncation lands on `ticks`.
    float seconds(double ticks) { return static_cast<float>((ticks + 0.5) * kvGetJiffy(handle)); }
    // Opens the camera again, so that the library's register cache starts
    // empty and sees registers the test has just set on the camera side.
    void reopen() {
        ASSERT_EQ(0, sim->close());
        ASSERT_EQ(0, kvOpenCamera(sim->port().c_str(), &sim->handle));
        // The fixture's handle is refreshed because the old one was closed and every later call in
        // the test uses it.
        handle = sim->handle;
    }
};

// The camera leaves the factory with frame 0x180000 and exposure 0x2000 ticks
// over the full window; each case starts from there.
TEST_F(Timing, ExposureRaisesFrameWhenItNoLongerFits) {
    constexpr int kFrame = 0x180000;
    // Result 1 marks a change the caller didn't ask for, such as a raised frame or a clip to 24
    // bits. Exposure 0x180000 - 532552 = 1040312 fits, while 1040313 lifts the frame by one tick.
    struct Case {
        const char *what;
        double exposure;
        int result, exposureReg, frameReg;
    } cases[] = {
        {"fits", 1000, 0, 1000, kFrame},
        {"fills the frame exactly", kFrame - kFullReadout, 0, kFrame - kFullReadout, kFrame},
        {"one tick too long", kFrame - kFullReadout + 1, 1, kFrame - kFullReadout + 1, kFrame + 1},
        {"much longer", 0x200000, 1, 0x200000, 0x200000 + kFullReadout},
        {"below the exposure minimum: clipped, not reported", 5, 0, 16, kFrame},
        {"beyond 24 bits: both clipped", 0x1000000, 1, 0xFFFFFF, 0xFFFFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both times are restored and the camera reopened before every case, so the library's
        // cache never carries the previous case's registers.
        setReg24(21, kFrame);
        setReg24(15, 0x2000);
        reopen();
        EXPECT_EQ(c.result, kvSetExposureTime(handle, seconds(c.exposure)));
        EXPECT_EQ(c.exposureReg, reg24(15));
        EXPECT_EQ(c.frameReg, reg24(21));
    }
}

TEST_F(Timing, FrameShortensExposureWhenItNoLongerFits) {
    // A shortened exposure gives result 1; for example, frame 540000 leaves 540000 - 532552 = 7448
    // ticks of exposure. Frame 100 is raised to the minimum of 256, and 256 - 532552 is negative,
    // so the exposure falls to its floor of 16.
    struct Case {
        const char *what;
        int window[4];
        int exposure;
        double frame;
        int result, exposureReg, frameReg;
    } cases[] = {
        {"fits", {0, 0, 1023, 1023}, 0x2000, 600000, 0, 0x2000, 600000},
        {"exactly exposure plus readout", {0, 0, 1023, 1023}, 0x2000, 0x2000 + kFullReadout, 0, 0x2000,
         0x2000 + kFullReadout},
        {"shorter: exposure = frame - readout", {0, 0, 1023, 1023}, 0x2000, 540000, 1, 540000 - kFullReadout,
         540000},
        {"below the frame minimum", {0, 0, 1023, 1023}, 0x2000, 100, 1, 16, 256},
        // 64 x 10 window: readout 8 + 10 * (8 + 32) + 64 = 472 ticks.
        {"small window fits", {0, 0, 63, 9}, 100, 1000, 0, 100, 1000},
        {"small window shortens", {0, 0, 63, 9}, 100, 500, 1, 500 - 472, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The window is set before the reopen, so the library computes readout from the new
        // corners.
        setWindow(c.window[0], c.window[1], c.window[2], c.window[3]);
        setReg24(15, c.exposure);
        reopen();
        EXPECT_EQ(c.result, kvSetFrameTime(handle, seconds(c.frame)));
        EXPECT_EQ(c.exposureReg, reg24(15));
        EXPECT_EQ(c.frameReg, reg24(21));
    }
}

TEST_F(Timing, ReadsConvertTicksToSeconds) {
    const float t = kvGetJiffy(handle);
    ASSERT_GT(t, 0.0f);
    EXPECT_FLOAT_EQ(0x2000 * t, kvReadExposureTime(handle));
    EXPECT_FLOAT_EQ(0x180000 * t, kvReadFrameTime(handle));
    // The readout delay uses the camera's line pause of 8, so it equals kFullReadout ticks.
    EXPECT_FLOAT_EQ(kFullReadout * t, kvCalcReadoutDelay(handle, 1024, 1024));
    EXPECT_EQ(8, kvReadLinePause(handle));
}

// The float readers return an error as the float of its code, so a caller compares with the cast
// code to tell an error from a time.
TEST(TimingFaults, ReadErrorsComeBackAsFloat) {
    kvtest::SimCamera1024 sim(10, {.realReplyWaits = true});  // time-outs of the protocol's own length
    ASSERT_EQ(sim.openResult, 0);
    sim.camera.injectFault(kvsim::Fault::Silent, -1);
    EXPECT_EQ(static_cast<float>(KV_ERR_TIMEOUT), kvReadExposureTime(sim.handle));
    EXPECT_EQ(static_cast<float>(KV_ERR_TIMEOUT), kvCalcReadoutDelay(sim.handle, 1024, 1024));
    sim.camera.injectFault(kvsim::Fault::None);
}

// Result 1 marks a pause clipped into 8..255, and result 3 a frame raised under constant frame
// rate. At pause 100 the raised frame is 8192 + 100 + 626688 + 64 = 635044 ticks.
TEST_F(Timing, LinePauseClipsAndKeepsConstantFrameRate) {
    struct Case {
        const char *what;
        unsigned pause;
        bool cfr;
        int frame;
        int result, pauseReg, frameReg;
    } cases[] = {
        {"in range", 100, false, 0x180000, 0, 100, 0x180000},
        {"raised to 8", 3, false, 0x180000, 1, 8, 0x180000},
        {"held at 255", 300, false, 0x180000, 1, 255, 0x180000},
        {"no CFR: a tight frame is left alone", 100, false, 0x2000 + kFullReadout, 0, 100,
         0x2000 + kFullReadout},
        // Readout at pause 100 is 100 + 1024 * (100 + 512) + 64 ticks.
        {"CFR: frame raised to exposure + new readout", 100, true, 0x2000 + kFullReadout, 3, 100,
         0x2000 + 100 + 1024 * 612 + 64},
        {"CFR: frame long enough", 100, true, 0x180000, 0, 100, 0x180000},
        {"CFR and clipped", 300, true, 0x180000, 1, 255, 0x180000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setReg24(21, c.frame);
        camera().setReg(32, 8);
        // The CFR bit is register 12 bit 1. It is preset with the pause before the reopen so the
        // library starts from known values.
        camera().setReg(12, c.cfr ? 0x02 : 0x00);
        reopen();
        EXPECT_EQ(c.result, kvSetLinePause(handle, c.pause));
        EXPECT_EQ(c.pauseReg, camera().reg(32));
        EXPECT_EQ(c.frameReg, reg24(21));
        EXPECT_EQ(0x2000, reg24(15)) << "exposure untouched";
    }
}

// A time read and written back leaves the register as it was, and a time
// typed as a whole number of ticks (0.005 s: 100000 ticks at 50 ns) gets them,
// although the float of n ticks may lie just below n ticks.
TEST_F(Timing, TimesReadAndWrittenBackKeepTheirTicks) {
    // Each case sets one register and leaves the other at its factory value. Frame 0x180000 leaves
    // room for every exposure case plus readout, so those writes don't touch the frame.
    struct Case {
        int reg, ticks;
    } cases[] = {{15, 16}, {15, 200000}, {15, 0x2000}, {15, 0xABCDE}, {21, 800000}, {21, 0x180000}, {21, 0x12345}};
    for (const Case &c : cases) {
        setReg24(15, 0x2000);
        setReg24(21, 0x180000);
        setReg24(c.reg, c.ticks);
        reopen();
        const bool exposure = c.reg == 15;
        float t = exposure ? kvReadExposureTime(handle) : kvReadFrameTime(handle);
        // Only a result of at least 0 is asserted. Frame 0x12345 (74565 ticks) is shorter than
        // 8192 + 532552, so writing it back shortens the exposure and returns 1, while the frame
        // register keeps its ticks.
        ASSERT_GE(exposure ? kvSetExposureTime(handle, t) : kvSetFrameTime(handle, t), 0);
        EXPECT_EQ(c.ticks, reg24(c.reg)) << (exposure ? "exposure " : "frame ") << t << " s";
    }
    setReg24(21, 0x180000);
    reopen();
    ASSERT_EQ(0, kvSetExposureTime(handle, 0.005f));
    ASSERT_FLOAT_EQ(5e-8f, kvGetJiffy(handle));
    EXPECT_EQ(100000, reg24(15));
}

// With a warm cache the window, frame, line pause and exposure reads cost
// nothing: an exposure change that fits is just the three register writes.
TEST_F(Timing, WarmExposureChangeCostsNineExchanges) {
    ASSERT_EQ(0, kvSetExposureTime(handle, seconds(1000)));
    camera().resetCounters();
    ASSERT_EQ(0, kvSetExposureTime(handle, seconds(2000)));
    // Nine exchanges are three register writes at three exchanges each, one write for each byte of
    // registers 15 to 17.
    EXPECT_EQ(9u, camera().exchanges());
    EXPECT_EQ(2000, reg24(15));
}

TEST_F(Timing, ExposureKeepsVurIza2Ratio) {
    setReg24(15, 1000);
    reopen();
    // At 50 %, half of the 1000-tick exposure goes into registers 18 to 20, and the later exposure
    // change keeps that share.
    ASSERT_EQ(0, kvSetVurIza2(handle, 0x8000, 0x6000, 50.0f));
    ASSERT_EQ(500, reg24(18));
    EXPECT_EQ(0, kvSetExposureTime(handle, seconds(3000)));
    EXPECT_EQ(3000, reg24(15));
    EXPECT_EQ(1500, reg24(18)) << "50 % compression kept";
}

// A blank exposure register gives no ratio: the VurIza2 time stays.
TEST_F(Timing, BlankExposureLeavesVurIza2Time) {
    setReg24(15, 0);
    setReg24(18, 777);
    camera().setReg(6, 0x20);  // VurIza2 on at power-up
    reopen();
    EXPECT_EQ(0, kvSetExposureTime(handle, seconds(3000)));
    EXPECT_EQ(3000, reg24(15));
    EXPECT_EQ(777, reg24(18));
}

// Neither header variant gives a usable clock period. Opening still succeeds, yet each
// seconds-based set is refused before a byte is sent.
TEST(TimingWithoutClock, ConversionsRefused) {
    for (auto variant : {kvsim::HeaderVariant::Blank, kvsim::HeaderVariant::ZeroPixelClock}) {
        kvtest::Sim1024Options o;
        o.header = variant;
        kvtest::SimCamera1024 sim(10, o);
        ASSERT_GE(sim.openResult, 0) << kvGetErrorString(sim.openResult);
        // The log is cleared after the open, so only bytes from the three refused sets would show.
        sim.camera.clearWireLog();
        EXPECT_EQ(KV_ERR_HEADER_INVALID, kvSetExposureTime(sim.handle, 0.01f));
        EXPECT_EQ(KV_ERR_HEADER_INVALID, kvSetFrameTime(sim.handle, 0.01f));
        EXPECT_EQ(KV_ERR_HEADER_INVALID, kvSetVurIza2Ex(sim.handle, 0x8000, 0x6000, 0.01f, 50.0f));
        const auto bytes = sim.camera.hostBytes();
        EXPECT_TRUE(bytes.empty()) << kvtest::hex({bytes.begin(), bytes.end()});
    }
}

// Each setter and reader pair owns one bit of one register. The other bits are preset to 0xA5 with
// that bit cleared, for example 0xA4 for bit 0 or 0x25 for bit 7, so a write that disturbs a
// neighbour shows. A value of 2 is refused with the pair's own code and leaves the register as it
// was.
TEST_F(Timing, ControlFlags) {
    struct Pair {
        const char *name;
        int (*set)(void *, unsigned);
        int (*read)(void *);
        int reg, bit, badValue;
    } pairs[] = {
        {"Sync", kvSetSync, kvReadSync, 12, 0, KV_ERR_INVALID_VALUE},
        {"CFR", kvSetCFR, kvReadCFR, 12, 1, KV_ERR_INVALID_VALUE},
        {"FlipImage", kvSetFlipImage, kvReadFlipImage, 12, 2, KV_ERR_BAD_ARGUMENT},
        {"CLKSrc", kvSetCLKSrc, kvReadCLKSrc, 13, 7, KV_ERR_BAD_ARGUMENT},
        {"Gain", kvSetGain, kvReadGain, 7, 7, KV_ERR_INVALID_VALUE},
        {"LVDSClkInv", kvSetLVDSClkInv, kvReadLVDSClkInv, 6, 1, KV_ERR_INVALID_VALUE},
    };
    for (const Pair &p : pairs) {
        SCOPED_TRACE(p.name);
        const uint8_t others = static_cast<uint8_t>(0xA5 & ~(1 << p.bit));
        camera().setReg(p.reg, others);
        EXPECT_EQ(0, p.set(handle, 1));
        EXPECT_EQ(others | 1 << p.bit, camera().reg(p.reg));
        EXPECT_EQ(1, p.read(handle));
        EXPECT_EQ(0, p.set(handle, 0));
        EXPECT_EQ(others, camera().reg(p.reg)) << "other bits kept";
        EXPECT_EQ(0, p.read(handle));
        EXPECT_EQ(p.badValue, p.set(handle, 2));
        EXPECT_EQ(others, camera().reg(p.reg));
    }
}

// Bit 8 and value 2 are out of range and are refused with no traffic. A read of bit 8 answers with
// a different code than the setter.
TEST_F(Timing, FlagArgumentsOutOfRange) {
    camera().clearWireLog();
    EXPECT_EQ(KV_ERR_BAD_ARGUMENT, kvSetFlag(handle, 12, 8, 1));
    EXPECT_EQ(KV_ERR_BAD_ARGUMENT, kvSetFlag(handle, 12, 0, 2));
    EXPECT_EQ(KV_ERR_INVALID_VALUE, kvReadFlag(handle, 12, 8));
    EXPECT_TRUE(camera().hostBytes().empty());
}

}  // namespace
