/*
 * Drives KVCam against the fake camera API. The tests check how open codes and properties set its
 * flags, how window masks are cached, how line counts and frame timing are derived, and how
 * EEPROM, characteristic and property reads report their results. Each test configures the shared
 * fake (properties, masks, window, failure switches), opens a camera through the fixture's open
 * helper, then checks both the returned values and the fake's counters such as maskReads, resets
 * and propSets. The fake is global state, so it is reset in SetUp and again at the top of every
 * loop iteration.
 */
#include "fake_camctl.h"
#include "kvcam.h"

#include <gtest/gtest.h>

using namespace kvremote;
using kvtest::fake;

namespace {

class KVCamTest : public ::testing::Test {
protected:
    void SetUp() override { kvtest::resetFake(); }
    std::unique_ptr<KVCam> open(int *codeOut = nullptr) {
        // Starts at 99, which no case expects, so a matching code proves KVCam::open wrote it.
        int code = 99;
        auto cam = KVCam::open("/dev/ttyS0", code, kvtest::fakeApi());
        if (codeOut) *codeOut = code;
        return cam;
    }
};

}  // namespace

TEST_F(KVCamTest, OpenSetsFlagsFromCodeAndProperties) {
    struct Case {
        const char *what;
        int openCode;
        bool calibration;
        bool created;
        uint32_t flags;
    } cases[] = {
        {"clean open", 0, false, true, kCamConfigurable},
        {"clean open with calibration", 0, true, true, kCamConfigurable | kCamCalibration},
        {"invalid header warning", 2, true, true, 0},
        {"model not acknowledged", 32, false, true, 0},
        {"port error", -1019, false, false, 0},
    };
    for (const auto &c : cases) {
        // Without this reset, a property or open code from an earlier case, such as IVoltageSkim,
        // would leak into the next one.
        kvtest::resetFake();
        fake().openCode = c.openCode;
        if (c.calibration) fake().setInt("IVoltageSkim", 100);
        int code = 0;
        auto cam = open(&code);
        EXPECT_EQ(code, c.openCode) << c.what;
        // Codes 2 and 32 still yield a camera but with no flags; only the negative code leaves no
        // camera.
        ASSERT_EQ(cam != nullptr, c.created) << c.what;
        if (cam) {
            EXPECT_EQ(cam->flags(), c.flags) << c.what;
        }
    }
}

TEST_F(KVCamTest, NoMaskCacheWithoutMaskCount) {
    auto cam = open();
    ASSERT_TRUE(cam);
    EXPECT_FALSE(cam->hasMaskCache());
    int a = 0, b = 0;
    // Without a NumberOfWOIMasks property there is no cache, and both mask calls return -860
    // without reaching the fake.
    EXPECT_EQ(cam->readWindowMask(0, a, b), -860);
    EXPECT_EQ(cam->setWindowMask(0, 1, 2), -860);
    EXPECT_EQ(fake().maskReads + fake().maskWrites, 0);
}

TEST_F(KVCamTest, MaskCacheServesRepeatReadsUntilReset) {
    fake().setInt("NumberOfWOIMasks", 16);
    fake().masks[3] = {40, 10};
    auto cam = open();
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->maskCount(), 16);
    int a = 0, b = 0;
    ASSERT_EQ(cam->readWindowMask(3, a, b), 0);
    EXPECT_EQ(std::pair(a, b), std::pair(40, 10));
    ASSERT_EQ(cam->readWindowMask(3, a, b), 0);
    // The first read fetched {40, 10} from the fake, so the repeat must come from the cache and
    // maskReads stays at 1.
    EXPECT_EQ(fake().maskReads, 1) << "second read went to the camera";

    // A set is cached too.
    ASSERT_EQ(cam->setWindowMask(5, 7, 3), 0);
    // The set went into the cache, so mask 5 reads back 7 and 3 with no new camera read.
    ASSERT_EQ(cam->readWindowMask(5, a, b), 0);
    EXPECT_EQ(std::pair(a, b), std::pair(7, 3));
    EXPECT_EQ(fake().maskReads, 1);

    cam->reset();
    EXPECT_TRUE(cam->hasFlag(kCamWasReset));
    EXPECT_EQ(fake().resets, 1);
    // Changing the fake after the reset proves the next read reaches the camera rather than the
    // stale cached {40, 10}; maskReads goes from 1 to 2.
    fake().masks[3] = {0, 0};  // the camera forgot its masks
    ASSERT_EQ(cam->readWindowMask(3, a, b), 0);
    EXPECT_EQ(std::pair(a, b), std::pair(0, 0));
    EXPECT_EQ(fake().maskReads, 2);

    // 16 equals maskCount, one past the last valid index 15.
    EXPECT_EQ(cam->readWindowMask(16, a, b), KV_ERR_INVALID_VALUE);
}

// Expected count is the height plus each mask's span (first minus second: 40-10 = 30, 5-0 = 5),
// then divided by LineHopping, e.g. (100+30+5)/3 = 45; a hop of 1 leaves 480.
TEST_F(KVCamTest, EffectiveLineCount) {
    struct Case {
        const char *what;
        int height;
        bool masksOn;
        int hop;  // 0: no LineHopping property
        int lines;
    } cases[] = {
        {"plain window", 480, false, 0, 480},
        {"line hopping 2", 480, false, 2, 240},
        {"line hopping 1", 480, false, 1, 480},
        {"masks add their spans", 100, true, 0, 100 + 30 + 5},
        {"masks then hopping", 100, true, 3, (100 + 30 + 5) / 3},
    };
    for (const auto &c : cases) {
        kvtest::resetFake();
        fake().woi = WOI{0, 0, 640, c.height};
        if (c.hop) fake().setInt("LineHopping", c.hop, CV_SMALL);
        fake().setInt("NumberOfWOIMasks", 2);
        fake().setInt("MROI", c.masksOn ? 1 : 0, CV_FLAGS);
        fake().masks[0] = {40, 10};
        fake().masks[1] = {5, 0};
        auto cam = open();
        ASSERT_TRUE(cam);
        // Set by hand so effectiveLineCount considers masks; MROI then decides whether they count.
        cam->setFlags(kCamHasMasks);
        EXPECT_EQ(cam->effectiveLineCount(), c.lines) << c.what;
        if (c.masksOn) {
            // Masks are read with MROI off and it is switched back on afterwards.
            std::vector<std::pair<std::string, int>> expect{{"MROI", 0}, {"MROI", 1}};
            EXPECT_EQ(fake().propSets, expect) << c.what;
        } else {
            EXPECT_TRUE(fake().propSets.empty()) << c.what;
        }
    }
}

TEST_F(KVCamTest, FailedMaskReadReturnsItsCodeWithMasksBackOn) {
    fake().setInt("NumberOfWOIMasks", 2);
    fake().setInt("MROI", 1, CV_FLAGS);
    fake().failMaskRead = 1;
    auto cam = open();
    ASSERT_TRUE(cam);
    cam->setFlags(kCamHasMasks);
    // The fake's timeout is returned in place of a line count and kept as lastResult, and MROI is
    // still switched back on.
    EXPECT_EQ(cam->effectiveLineCount(), KV_ERR_TIMEOUT);
    EXPECT_EQ(cam->lastResult(), KV_ERR_TIMEOUT);
    std::vector<std::pair<std::string, int>> expect{{"MROI", 0}, {"MROI", 1}};
    EXPECT_EQ(fake().propSets, expect);
}

TEST_F(KVCamTest, TimeConversionsUseMillisecondsAndTheRightHeights) {
    fake().woi = WOI{0, 0, 640, 480};
    fake().setInt("LineHopping", 2, CV_SMALL);
    fake().readoutDelay = 0.004f;  // seconds
    auto cam = open();
    ASSERT_TRUE(cam);
    // The 0.004 s readout delay acts as 4 ms: 10 + 4 = 14, and in reverse 20 - 4 = 16.
    EXPECT_FLOAT_EQ(cam->frameTimeFromExposure(10.0f), 14.0f);
    EXPECT_FLOAT_EQ(cam->exposureFromFrameTime(20.0f), 16.0f);
    ASSERT_EQ(fake().readoutQueries.size(), 2u);
    EXPECT_EQ(fake().readoutQueries[0].height, 240) << "frame time uses the effective line count";
    EXPECT_EQ(fake().readoutQueries[1].height, 480) << "exposure uses the plain window height";
}

TEST_F(KVCamTest, EepromSizeAndCharacteristics) {
    auto cam = open();
    ASSERT_TRUE(cam);
    // Byte 0 of the fake EEPROM holds a size code; these pairs pin 6 to 2048 bytes, 130 to 256,
    // and 7 to -891.
    std::pair<int, int> sizes[] = {{6, 2048}, {130, 256}, {7, -891}};
    for (auto [code, bytes] : sizes) {
        fake().eeprom[0] = static_cast<uint8_t>(code);
        EXPECT_EQ(cam->eepromSize(), bytes) << "code " << code;
    }
    fake().failReadAt = 0;
    EXPECT_EQ(cam->eepromSize(), KV_ERR_TIMEOUT);

    EXPECT_EQ(cam->readCharacteristic(0), 1);
    EXPECT_EQ(cam->readCharacteristic(3), 4);
    // Indices 0 and 3 read 1 and 4 from the fake; index 4 returns -861.
    EXPECT_EQ(cam->readCharacteristic(4), -861);
}

TEST_F(KVCamTest, PropertyLookupFailureYieldsNoneRecord) {
    auto cam = open();
    ASSERT_TRUE(cam);
    CameraValue v = cam->getProperty("NoSuchThing");
    EXPECT_FALSE(present(v));
    // A failed lookup yields a record present() rejects and leaves the reason in lastResult; a
    // later success resets it to 0.
    EXPECT_EQ(cam->lastResult(), KV_ERR_UNKNOWN_PROPERTY);
    EXPECT_TRUE(present(cam->getProperty("typecode")));
    EXPECT_EQ(cam->lastResult(), 0);
}

TEST(FormatValue, ByType) {
    int arr[] = {1, -2, 3};
    CameraValue f{};
    f.value.f = 0.5f;
    f.type = CV_FLOAT;
    CameraValue s{};
    s.value.s = "QS";
    s.type = CV_STRING;
    CameraValue a{};
    a.value.a = arr;
    a.type = CV_ARRAY;
    a.count = 3;
    CameraValue u{};
    u.value.u = 0xFFFFFFFFu;
    u.type = CV_UINT32;
    CameraValue i{};
    i.value.i = -7;
    i.type = CV_INT16;
    EXPECT_EQ(formatValue(f), "0.5");
    EXPECT_EQ(formatValue(s), "QS");
    // Array elements are joined by single spaces; the unsigned maximum prints without a sign and
    // the 16-bit value keeps its minus.
    EXPECT_EQ(formatValue(a), "1 -2 3");
    EXPECT_EQ(formatValue(u), "4294967295");
    EXPECT_EQ(formatValue(i), "-7");
}
