// Window, exposure, sync, bit modes, readout modes, gains and stubs of an open
// 640-family camera.
#include "camera640_fixture.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using kvsim::Pic640;
using kvtest::joined;

// One pixel period, in seconds, at the 66 MHz pixel clock that DescriptiveProperties reads back as
// PixelClock.
constexpr float kPixel = 1e-6f / 66.0f;
// One line takes 765 pixel periods, about 11.59 µs, so the full-frame readout of 45 + 480 + 2 =
// 527 lines used below comes to about 6.11 ms.
constexpr float kLine = (94 + 671) * kPixel;  // default horizontal blanking 94

class Ops : public kvtest::Camera640 {
protected:
    // Every test in this fixture starts with an open camera and an empty command log, so later log
    // checks see only the traffic of the call under test.
    void SetUp() override { open(0); }

    // Fills only the int member of the union, tagged CV_OWN, and returns kvSetProperty's code
    // unchanged.
    int setInt(const char *name, int value) {
        CameraValue v{};
        v.value.i = value;
        v.type = CV_OWN;
        return kvSetProperty(handle, name, &v);
    }
    // Same as setInt, but fills the float member.
    int setFloat(const char *name, float value) {
        CameraValue v{};
        v.value.f = value;
        v.type = CV_OWN;
        return kvSetProperty(handle, name, &v);
    }
};

// The registers follow the window: rows start is y + 2, columns start is x + 16, rows end is y +
// height + 3, and columns end is x + width + 15. For example, window 10,20 100x50 gives 22, 26, 73
// and 125.
TEST_F(Ops, WindowRegisters) {
    struct Case {
        WOI w;
        int result;
        int r1, r2, r3, r4;  // rows start, columns start, rows end, columns end
    };
    const Case cases[] = {
        {{0, 0, 640, 480}, 0, 2, 16, 483, 655},
        {{0, 0, 641, 480}, KV_CORRECTED, 2, 16, 483, 655},
        {{10, 20, 100, 50}, 0, 22, 26, 73, 125},
        {{0, 0, 640, 481}, KV_CORRECTED, 2, 16, 483, 655},
        {{638, 478, 2, 2}, 0, 480, 654, 483, 655},
    };
    for (const auto &c : cases) {
        // A width of 641 or a height of 481 reports KV_CORRECTED, yet the registers equal those of
        // the full 640x480 window, so the oversize is cut back to the sensor edge.
        EXPECT_EQ(kvSetWOI(handle, &c.w), c.result) << "window " << c.w.x << "," << c.w.y << " " << c.w.width
                                                     << "x" << c.w.height;
        EXPECT_EQ(pic.sensorRegister(1), c.r1);
        EXPECT_EQ(pic.sensorRegister(2), c.r2);
        EXPECT_EQ(pic.sensorRegister(3), c.r3);
        EXPECT_EQ(pic.sensorRegister(4), c.r4);
    }
    // The last case left a 2x2 window, so the full window is written again before reading it back.
    ASSERT_EQ(kvSetWOI(handle, &cases[0].w), 0);
    WOI back{};
    EXPECT_EQ(kvReadWOI(handle, &back), 0);
    EXPECT_EQ(back.x, 0);
    EXPECT_EQ(back.y, 0);
    EXPECT_EQ(back.width, 640);
    EXPECT_EQ(back.height, 480);
}

// Each window here starts past the last column or row, has a negative origin, or has a zero or
// negative size; none may put a single line on the wire.
TEST_F(Ops, WindowOutOfRangeWritesNothing) {
    const WOI bad[] = {{639, 0, 1, 1}, {0, 479, 1, 1}, {-1, 0, 10, 10}, {0, -1, 10, 10},
                       {0, 0, 0, 10},  {0, 0, 10, 0},  {0, 0, -5, 10}};
    for (const auto &w : bad)
        EXPECT_EQ(kvSetWOI(handle, &w), KV_ERR_INVALID_VALUE) << w.x << "," << w.y << " " << w.width << "x" << w.height;
    EXPECT_TRUE(log().empty()) << joined(log());
}

// A window that did not reach the camera leaves the readout time alone.
TEST_F(Ops, FailedWindowKeepsTheReadoutOfTheOldWindow) {
    pic.injectFault(Pic640::Fault::StatusFail);  // on the exposure read before the writes
    WOI w{0, 0, 640, 200};
    EXPECT_EQ(kvSetWOI(handle, &w), KV_ERR_EEPROM_BUSY);
    // Rows end is still 483 from the full-height window; the 200-row window would have written
    // 203.
    EXPECT_EQ(pic.sensorRegister(3), 483);
    CameraValue v{};
    ASSERT_EQ(kvGetProperty(handle, "FrameDuration", &v), 0);
    // The frame duration still counts 480 rows: 527 lines.
    EXPECT_FLOAT_EQ(v.value.f, kLine * (45 + 480 + 2));
}

TEST_F(Ops, WoiPropertyNeedsFourIntegers) {
    int rect[4] = {0, 0, 320, 240};
    CameraValue v{};
    v.value.a = rect;
    v.type = CV_ARRAY;
    // A WOI array needs exactly four ints (x, y, width, height); three are rejected by type before
    // any write.
    v.count = 3;
    EXPECT_EQ(kvSetProperty(handle, "WOI", &v), KV_ERR_TYPE_MISMATCH);
    v.count = 4;
    EXPECT_EQ(kvSetProperty(handle, "WOI", &v), 0);
    ASSERT_EQ(kvGetProperty(handle, "WOI", &v), 0);
    ASSERT_EQ(v.count, 4);
    EXPECT_EQ(std::vector<int>(v.value.a, v.value.a + 4), (std::vector<int>{0, 0, 320, 240}));
}

// The read-back value may lie up to one line below the request, never above it. Register 8 counts
// blocks of 502 lines; for example, 0.02 s / (502 × 11.59 µs) ≈ 3.44 gives 3 blocks, and the rest
// goes to register 9 as fewer than 502 lines.
TEST_F(Ops, ExposureRoundTripsWithinOneLine) {
    for (float e : {0.0001f, 0.004f, 0.02f, 0.25f}) {
        int r = kvSetExposureTime(handle, e);
        EXPECT_GE(r, 0) << e;
        float back = kvReadExposureTime(handle);
        EXPECT_LE(back, e + 1e-7f) << e;
        EXPECT_GT(back, e - kLine * 1.001f) << e;
        int blocks = pic.sensorRegister(8), lines = pic.sensorRegister(9);
        EXPECT_EQ(blocks, static_cast<int>(e / (kLine * 502))) << e;
        EXPECT_LT(lines, 502) << e;
    }
    // Negative and NaN exposures are refused with KV_ERR_INVALID_VALUE.
    EXPECT_EQ(kvSetExposureTime(handle, -0.001f), KV_ERR_INVALID_VALUE);
    EXPECT_EQ(kvSetExposureTime(handle, NAN), KV_ERR_INVALID_VALUE);
}

// An exposure read and written back leaves the block and line registers as
// they were, although the float of a whole number of lines may lie just below it.
TEST_F(Ops, ExposureReadAndWrittenBackKeepsItsRegisters) {
    struct Case {
        int blocks, lines;
    } cases[] = {{0, 1}, {0, 501}, {1, 0}, {3, 250}, {17, 499}, {200, 7}};
    // Each register pair is written directly, converted to seconds, and set again; the conversion
    // back must land on the same pair and not one line lower.
    for (const Case &c : cases) {
        ASSERT_EQ(kvWriteReg(handle, 8, c.blocks), 0);
        ASSERT_EQ(kvWriteReg(handle, 9, c.lines), 0);
        float e = kvReadExposureTime(handle);
        ASSERT_GE(kvSetExposureTime(handle, e), 0);
        EXPECT_EQ(pic.sensorRegister(8), c.blocks) << e;
        EXPECT_EQ(pic.sensorRegister(9), c.lines) << e;
    }
}

TEST_F(Ops, ExposureAgainstReadoutSwitchesTheOverlapMode) {
    const float readout = kLine * (45 + 480 + 2);
    struct Case {
        int mode;
        float exposure;
        int result;
        int modeAfter;
    };
    // Register 7 toggles between 4 and 5 to match the exposure: 5 with an exposure shorter than
    // the readout becomes 4, and 4 with a longer one becomes 5, each time with KV_TIMING_ADJUSTED.
    // Mode 6 is left as it is.
    const Case cases[] = {
        {5, readout * 0.5f, KV_TIMING_ADJUSTED, 4},
        {5, readout * 2.0f, 0, 5},
        {4, readout * 2.0f, KV_TIMING_ADJUSTED, 5},
        {4, readout * 0.5f, 0, 4},
        {6, readout * 0.5f, 0, 6},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(kvWriteReg(handle, 7, c.mode), 0);
        EXPECT_EQ(kvSetExposureTime(handle, c.exposure), c.result) << "mode " << c.mode << ", " << c.exposure;
        EXPECT_EQ(pic.sensorRegister(7), c.modeAfter) << "mode " << c.mode << ", " << c.exposure;
    }
    // A short exposure leaves the readout as the delay; a long one none.
    ASSERT_GE(kvSetExposureTime(handle, readout * 0.5f), 0);
    float e = kvReadExposureTime(handle);
    // With the exposure at half the readout, the delay is the whole 527-line readout, and the
    // frame time is that exposure plus the readout.
    EXPECT_FLOAT_EQ(kvCalcReadoutDelay(handle, 640, 480), readout);
    EXPECT_FLOAT_EQ(kvReadFrameTime(handle), e + readout);
    ASSERT_GE(kvSetExposureTime(handle, readout * 2.0f), 0);
    EXPECT_EQ(kvCalcReadoutDelay(handle, 640, 480), 0.0f);
}

TEST_F(Ops, SmallerWindowRewritesTheExposure) {
    // The exposure fits a full-height readout, so a shorter readout leaves
    // the delay positive only when the exposure is shorter than it.
    ASSERT_EQ(kvWriteReg(handle, 7, 5), 0);
    // An exposure of 100 lines is shorter than the full readout and would switch the mode to 4, so
    // mode 5 is written again after it.
    ASSERT_GE(kvSetExposureTime(handle, kLine * 100), 0);
    ASSERT_EQ(kvWriteReg(handle, 7, 5), 0);
    WOI w{0, 0, 640, 200};
    // The new readout is 45 + 200 + 2 = 247 lines, still longer than the 100-line exposure, so
    // mode 5 becomes 4 and rows end becomes 0 + 200 + 3 = 203.
    EXPECT_EQ(kvSetWOI(handle, &w), KV_TIMING_ADJUSTED);
    EXPECT_EQ(pic.sensorRegister(7), 4);
    EXPECT_EQ(pic.sensorRegister(3), 203);

    // The exposure written again without a change does not hide a corrected width.
    w = {0, 0, 641, 200};
    // The mode is already 4, so nothing needs a timing change, and the width correction is what
    // gets reported.
    EXPECT_EQ(kvSetWOI(handle, &w), KV_CORRECTED);
    EXPECT_EQ(pic.sensorRegister(7), 4);
}

TEST_F(Ops, SyncModes) {
    const float readout = kLine * (45 + 480 + 2);
    ASSERT_GE(kvSetExposureTime(handle, readout * 2), 0);
    // Sync 1 selects mode 6 and sets bit 0x08 on top of the default settings byte 0x22; sync 0
    // clears the bit again.
    EXPECT_EQ(kvSetSync(handle, 1), 0);
    EXPECT_EQ(pic.sensorRegister(7), 6);
    EXPECT_EQ(pic.settingsRegister(0), 0x22 | 0x08);
    EXPECT_EQ(kvReadSync(handle), 1);

    EXPECT_EQ(kvSetSync(handle, 0), 0);
    EXPECT_EQ(pic.sensorRegister(7), 5);
    EXPECT_EQ(pic.settingsRegister(0), 0x22);
    EXPECT_EQ(kvReadSync(handle), 0);

    // With the readout longer than the exposure the free-running mode is 4;
    // it still reads as mode 0.
    ASSERT_GE(kvSetExposureTime(handle, readout / 2), 0);
    EXPECT_EQ(kvSetSync(handle, 0), 0);
    EXPECT_EQ(pic.sensorRegister(7), 4);
    EXPECT_EQ(kvReadSync(handle), 0);

    pic.clearLog();
    // An unknown sync value returns 0 without sending anything.
    EXPECT_EQ(kvSetSync(handle, 7), 0);
    EXPECT_TRUE(log().empty()) << joined(log());
    // Mode 3 matches no sync setting, so reading the sync fails.
    ASSERT_EQ(kvWriteReg(handle, 7, 3), 0);
    EXPECT_EQ(kvReadSync(handle), KV_ERR_UNKNOWN_CASE);
}

TEST_F(Ops, BitModes) {
    struct Case {
        unsigned mode;
        int result;
        int settings0, settings1;
        int readBack;
    };
    // Bit modes 0, 2, 9, 10 and 31 are accepted. Mode 10 reads back as 9, only 31 puts 3 into
    // settings register 1, and the refused mode 5 leaves the values of the preceding mode 0.
    const Case cases[] = {
        {0, 0, 0x02, 1, 0},    {2, 0, 0x22, 1, 2},    {9, 0, 0x42, 1, 9},
        {10, 0, 0x82, 1, 9},   {31, 0, 0x82, 3, 31},  {0, 0, 0x02, 1, 0},
        {5, KV_ERR_INVALID_VALUE, 0x02, 1, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(kvSetBitMode(handle, c.mode), c.result) << "mode " << c.mode;
        EXPECT_EQ(pic.settingsRegister(0), c.settings0) << "mode " << c.mode;
        EXPECT_EQ(pic.settingsRegister(1), c.settings1) << "mode " << c.mode;
        EXPECT_EQ(kvReadBitMode(handle), c.readBack) << "mode " << c.mode;
    }
    CameraValue v{};
    ASSERT_EQ(kvGetProperty(handle, "BitmodeFlags", &v), 0);
    EXPECT_EQ(v.value.u, 0x80000605u);
}

TEST_F(Ops, DecimationIsPulsedBackToZero) {
    struct Case {
        int value;
        std::vector<std::string> wire;
    };
    // Every value reports KV_CORRECTED. Value 2 sends 0002 and then two zeros, 1 sends two zeros,
    // and 4 sends a single zero, so register 10 ends at 0 each time.
    const Case cases[] = {
        {2, {"P 05C 0A 0002", "P 05C 0A 0000", "P 05C 0A 0000"}},
        {1, {"P 05C 0A 0000", "P 05C 0A 0000"}},
        {4, {"P 05C 0A 0000"}},
    };
    for (const auto &c : cases) {
        pic.clearLog();
        EXPECT_EQ(setInt("DecimationY", c.value), KV_CORRECTED);
        EXPECT_EQ(log(), c.wire) << "value " << c.value << ": " << joined(log());
    }
    struct Read {
        uint16_t reg;
        int value;
    };
    // Register 10 values 0, 1 and 2 read as decimation 1, 2 and 2; value 3 matches no case and
    // fails.
    for (auto [reg, value] : {Read{0, 1}, Read{1, 2}, Read{2, 2}, Read{3, KV_ERR_UNKNOWN_CASE}}) {
        ASSERT_EQ(kvWriteReg(handle, 10, reg), 0);
        CameraValue v{};
        int r = kvGetProperty(handle, "DecimationY", &v);
        // A negative result is an error code and is compared as such; otherwise the decoded value
        // is compared.
        EXPECT_EQ(r < 0 ? r : v.value.i, value) << "register 10 = " << reg;
    }
}

TEST_F(Ops, AdcResolutionIsBitFiveOfTheSettings) {
    // Bit 5 (0x20) of settings register 0 selects 10 bits and clear selects 8; any other
    // resolution is refused before any traffic.
    EXPECT_EQ(setInt("ADCResolution", 8), 0);
    EXPECT_EQ(pic.settingsRegister(0), 0x02);
    CameraValue v{};
    ASSERT_EQ(kvGetProperty(handle, "ADCResolution", &v), 0);
    EXPECT_EQ(v.value.i, 8);
    EXPECT_EQ(setInt("ADCResolution", 10), 0);
    EXPECT_EQ(pic.settingsRegister(0), 0x22);
    EXPECT_EQ(kvReadADCResolution(handle), 10);
    pic.clearLog();
    EXPECT_EQ(setInt("ADCResolution", 12), KV_ERR_INVALID_VALUE);
    EXPECT_TRUE(log().empty()) << joined(log());
}

TEST_F(Ops, FastModeSetsTheClockBitAndThePixelPeriod) {
    CameraValue v{};
    ASSERT_EQ(kvGetProperty(handle, "FastMode", &v), 0);
    EXPECT_EQ(v.value.i, 1);
    EXPECT_EQ(v.type, CV_SMALL);
    // Clearing fast mode clears bit 1 (0x02) of the settings and doubles the pixel period that
    // kvGetJiffy reports.
    EXPECT_EQ(setInt("FastMode", 0), 0);
    EXPECT_EQ(pic.settingsRegister(0), 0x20);
    EXPECT_FLOAT_EQ(kvGetJiffy(handle), 2 * kPixel);
    EXPECT_EQ(setInt("FastMode", 1), 0);
    EXPECT_EQ(pic.settingsRegister(0), 0x22);
    EXPECT_FLOAT_EQ(kvGetJiffy(handle), kPixel);
}

TEST(FastModeFixed, WithoutTriggerBitItReadsAsTypeZeroAndCannotBeSet) {
    Pic640 pic(18);
    // With this header, FastMode reads as value 1 with type 0, and setting it is unsupported.
    pic.setHeaderBytes(Pic640::makeHeader(18, 4711, 0x20, 13200, 0x1A, 0x00));
    kvsim::PtyServer server(pic);
    void *h = nullptr;
    ASSERT_EQ(kvOpenCamera(server.slavePath().c_str(), &h), 0);
    CameraValue v{};
    ASSERT_EQ(kvGetProperty(h, "FastMode", &v), 0);
    EXPECT_EQ(v.type, 0);
    EXPECT_EQ(v.value.i, 1);
    v.type = CV_OWN;
    EXPECT_EQ(kvSetProperty(h, "FastMode", &v), KV_ERR_UNSUPPORTED);
    EXPECT_EQ(kvCloseCamera(h), 0);
}

TEST_F(Ops, VerticalBlankingInSeconds) {
    CameraValue v{};
    ASSERT_EQ(kvGetProperty(handle, "VBlank", &v), 0);
    EXPECT_EQ(v.type, CV_FLOAT);
    EXPECT_FLOAT_EQ(v.value.f, 45 * kLine);
    // The line count is truncated: 10.5 lines writes 10. The frame duration then follows the new
    // blanking: 10 + 480 + 2 lines.
    EXPECT_EQ(setFloat("VBlank", 10.5f * kLine), 0);
    EXPECT_EQ(pic.sensorRegister(6), 10);
    ASSERT_EQ(kvGetProperty(handle, "FrameDuration", &v), 0);
    EXPECT_FLOAT_EQ(v.value.f, kLine * (10 + 480 + 2)) << "the readout kept the old blanking";
    EXPECT_EQ(setFloat("VBlank", -1.0f), KV_ERR_INVALID_VALUE);

    // The row declares the float it carries, so a caller that takes the type
    // from the table (a settings file, a command line) sets seconds too.
    const CameraProperty *row = getPropertyList();
    while (row->name != nullptr && std::string(row->name) != "VBlank") ++row;
    ASSERT_NE(row->name, nullptr);
    EXPECT_EQ(row->type, static_cast<uint32_t>(CV_FLOAT));
    v = CameraValue{};
    v.type = static_cast<int>(row->type);
    v.value.f = 45 * kLine;
    EXPECT_EQ(kvSetProperty(handle, "VBlank", &v), 0);
    EXPECT_EQ(pic.sensorRegister(6), 45);
}

TEST_F(Ops, GainsOutOfRangeAreNotWritten) {
    struct Case {
        const char *name;
        int value;
        int result;
        std::vector<std::string> wire;
    };
    // Gains 0 and 19 report KV_CORRECTED without any write, so the accepted range ends at 18
    // (0x12). The lowercase "gaing2" shows that names match without regard to case.
    const Case cases[] = {
        {"GainR", 19, KV_CORRECTED, {}},
        {"GainB", 0, KV_CORRECTED, {}},
        {"GainR", 18, 0, {"P 05C 2E 0012"}},
        {"GainG1", 1, 0, {"P 05C 2C 0001"}},
        {"gaing2", 5, 0, {"P 05C 2D 0005"}},
    };
    for (const auto &c : cases) {
        pic.clearLog();
        EXPECT_EQ(setInt(c.name, c.value), c.result) << c.name << " " << c.value;
        EXPECT_EQ(log(), c.wire) << c.name << " " << c.value << ": " << joined(log());
    }
}

TEST_F(Ops, StubsAnswerWithoutTraffic) {
    int v1 = 7, v2 = 7;
    float comp = 7.0f;
    struct Case {
        const char *name;
        std::function<int()> call;
        int result;
    };
    // The setters return KV_NOT_SUPPORTED, while most readers return KV_ERR_UNSUPPORTED;
    // kvReadCLKSrc, kvEepromWriteEnable and kvSetFrameTime return other codes.
    const Case cases[] = {
        {"kvSetCFR", [&] { return kvSetCFR(handle, 1); }, KV_NOT_SUPPORTED},
        {"kvSetCLKSrc", [&] { return kvSetCLKSrc(handle, 1); }, KV_NOT_SUPPORTED},
        {"kvSetVurIza", [&] { return kvSetVurIza(handle, 1); }, KV_NOT_SUPPORTED},
        {"kvSetVurIza2", [&] { return kvSetVurIza2(handle, 1, 2, 0.5f); }, KV_NOT_SUPPORTED},
        {"kvSetGain", [&] { return kvSetGain(handle, 1); }, KV_NOT_SUPPORTED},
        {"kvSetSkim", [&] { return kvSetSkim(handle, 1); }, KV_NOT_SUPPORTED},
        {"kvSetDAC", [&] { return kvSetDAC(handle, 1, 2); }, KV_NOT_SUPPORTED},
        {"kvReadVurIza2", [&] { return kvReadVurIza2(handle, &v1, &v2, &comp); }, KV_NOT_SUPPORTED},
        {"kvReadCFR", [&] { return kvReadCFR(handle); }, KV_ERR_UNSUPPORTED},
        {"kvReadVurIza", [&] { return kvReadVurIza(handle); }, KV_ERR_UNSUPPORTED},
        {"kvReadGain", [&] { return kvReadGain(handle); }, KV_ERR_UNSUPPORTED},
        {"kvReadSkim", [&] { return kvReadSkim(handle); }, KV_ERR_UNSUPPORTED},
        {"kvReadDACDefaults", [&] { return kvReadDACDefaults(handle, 0); }, KV_ERR_UNSUPPORTED},
        {"kvReadCLKSrc", [&] { return kvReadCLKSrc(handle); }, 0},
        {"kvEepromWriteEnable", [&] { return kvEepromWriteEnable(handle, 1); }, 0},
        {"kvSetFrameTime", [&] { return kvSetFrameTime(handle, 0.1f); }, KV_CORRECTED},
    };
    for (const auto &c : cases) EXPECT_EQ(c.call(), c.result) << c.name;
    // kvReadVurIza2 zeroes its three outputs even though it reports no support.
    EXPECT_EQ(v1, 0);
    EXPECT_EQ(v2, 0);
    EXPECT_EQ(comp, 0.0f);
    EXPECT_TRUE(log().empty()) << joined(log());
    // Beyond the empty command log, not even a bare CR may have reached the camera.
    EXPECT_EQ(pic.emptyLines(), 0);
}

TEST_F(Ops, EnumerationFollowsTheTableWithoutHiddenRows) {
    std::vector<std::string> names;
    const char *name = nullptr;
    CameraValue v{};
    // Enumeration ends when a call returns 0, and any negative return fails the test at once.
    for (int r = kvGetFirstProperty(handle, &name, &v); r != 0; r = kvGetNextProperty(handle, &name, &v)) {
        ASSERT_GE(r, 0) << (name ? name : "?");
        names.emplace_back(name);
    }
    // EepromCode and PICFirmwareVersion, read by name in DescriptiveProperties, are not in this
    // list, so some properties can be read without being enumerated.
    const std::vector<std::string> expected{
        "CameraClass", "FirmwareVersion", "SensorTapsBits", "CameraTapsBits", "LUTFlags",   "TriggerFlags",
        "CharacteristicsFlags", "BinningFlags", "ROIFlags",  "BitmodeFlags",  "Resolution", "PixelClock",
        "MaxBitdepth", "MaxExposure", "MinExposure", "FrameDuration", "DecimationY", "FastMode", "VBlank",
        "ADCResolution", "GainB", "GainG1", "GainG2", "GainR", "SensorExposure", "WOI"};
    EXPECT_EQ(names, expected) << joined(names);
}

TEST_F(Ops, DescriptiveProperties) {
    CameraValue v{};
    ASSERT_EQ(kvGetProperty(handle, "CameraClass", &v), 0);
    EXPECT_STREQ(v.value.s, "QS_640");
    ASSERT_EQ(kvGetProperty(handle, "PixelClock", &v), 0);
    EXPECT_FLOAT_EQ(v.value.f, 66.0f);
    ASSERT_EQ(kvGetProperty(handle, "MaxBitdepth", &v), 0);
    EXPECT_EQ(v.value.i, 10);
    ASSERT_EQ(kvGetProperty(handle, "MinExposure", &v), 0);
    // MinExposure is compared as a raw 32-bit pattern, not as a float.
    EXPECT_EQ(v.value.u, 0x3827C5ACu);
    ASSERT_EQ(kvGetProperty(handle, "EepromCode", &v), 0);
    EXPECT_EQ(v.value.i, 3);
    ASSERT_EQ(kvGetProperty(handle, "MaxExposure", &v), 0);
    // The maximum is 502 lines plus 255 readouts of 527 lines each.
    EXPECT_FLOAT_EQ(v.value.f, kLine * 502 + kLine * (45 + 480 + 2) * 255);
    ASSERT_EQ(kvGetProperty(handle, "PICFirmwareVersion", &v), 0);
    EXPECT_FLOAT_EQ(v.value.f, 1.30f);
    // v still holds the firmware version float; the write is refused only because the property is
    // read-only.
    EXPECT_EQ(kvSetProperty(handle, "MinExposure", &v), KV_ERR_READ_ONLY);
}

}  // namespace
