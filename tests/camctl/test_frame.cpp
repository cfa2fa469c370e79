// The library frame: messages, version, feedback.
#include "camctl.h"
#include "context.h"
#include "reply_wait.h"

#include <gtest/gtest.h>

#include <string>

// Each known code must give exactly its message, multi-line texts included; -894 is checked only
// up to a fixed opening.
TEST(ErrorStrings, KnownCodesHaveTheirMessages) {
    struct Case {
        int code;
        const char *text;
    } cases[] = {
        {0, "No Error."},
        {1, "Bad value which was corrected by camera software.\nPlease reread the value."},
        {2, "Invalid header - Camera EEPROM might be corrupt or uninitialized"},
        {32, "Command not supported by this camera"},
        {-2, "General Error"},
        {-862, "User has cancelled action"},
        {-926, "Unknown camera property"},
        {-990, "FATAL: Timeout on EEPROM access (busy) !"},
        {-1018, "Communication timeout!"},
        {-1019, "Com port busy or not initialized"},
        {-1023, "Generic communication failure"},
    };
    for (const auto &c : cases) EXPECT_STREQ(kvGetErrorString(c.code), c.text) << "code " << c.code;
    // rfind with position 0 returns 0 only when the string starts with the prefix, so this is a
    // starts-with test.
    EXPECT_EQ(std::string(kvGetErrorString(-894)).rfind("Unknown Camera model\nPlease contact ", 0), 0u);
}

// Codes without a message become "Unknown Error 0x" plus eight hex digits of their 32-bit pattern,
// so negative codes show in two's complement, e.g. -1 as 0xffffffff.
TEST(ErrorStrings, UnknownCodesAreFormattedInOneBuffer) {
    struct Case {
        int code;
        const char *text;
    } cases[] = {
        {5, "Unknown Error 0x00000005"},
        {-988, "Unknown Error 0xfffffc24"},
        {KV_ERR_BAD_ARGUMENT, "Unknown Error 0x80000000"},
        {-1, "Unknown Error 0xffffffff"},
    };
    for (const auto &c : cases) EXPECT_STREQ(kvGetErrorString(c.code), c.text);
    // Both calls return the same pointer, and the second call has overwritten the first call's
    // text, so a caller must copy the string before the next call.
    const char *first = kvGetErrorString(5);
    const char *second = kvGetErrorString(6);
    EXPECT_EQ(first, second) << "one static buffer";
    EXPECT_STREQ(first, "Unknown Error 0x00000006");
}

// The out-parameters receive major and minor, and kvGetVersion returns the same text as
// kvGetVersionMajorMinor.
TEST(Version, ReportsZeroSixtyFive) {
    int major = -1, minor = -1;
    const char *text = kvGetVersionMajorMinor(&major, &minor);
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 65);
    EXPECT_STREQ(text, "0.65 build Aug  6 2004 09:17:21");
    EXPECT_STREQ(kvGetVersion(), text);
    EXPECT_NE(std::string(kvGetCopyright()).find("Korvelt"), std::string::npos);
}

namespace {
// Counts calls to refuseAll, so the test can prove when the installed function is or is not
// consulted. Its nonzero return is what reportProgress turns into KV_ERR_CANCELLED.
int calls = 0;
int refuseAll(int) {
    ++calls;
    return 1;
}
}  // namespace

TEST(Feedback, NullInstallsTheDefaultAndReturnsThePrevious) {
    camctl::CameraContext ctx(3);
    EXPECT_EQ(camctl::reportProgress(ctx, 10), 0) << "the default accepts";
    // kvSetFeedback returns the function it replaces, and the default installed by the context is
    // a real function, not null.
    kvFeedbackFn previous = kvSetFeedback(&ctx, refuseAll);
    EXPECT_NE(previous, nullptr);
    EXPECT_EQ(camctl::reportProgress(ctx, 50), KV_ERR_CANCELLED);
    EXPECT_EQ(calls, 1);
    // Installing null puts the default back and hands back refuseAll. Calls stays at 1 afterwards,
    // which shows refuseAll is no longer consulted.
    EXPECT_EQ(kvSetFeedback(&ctx, nullptr), refuseAll);
    EXPECT_EQ(camctl::reportProgress(ctx, 99), 0) << "every report accepted after a null install";
    EXPECT_EQ(calls, 1);
}

TEST(Jiffy, IsTheContextClockPeriod) {
    camctl::CameraContext ctx(3);
    // kvGetJiffy returns the context's clockPeriod as stored.
    ctx.clockPeriod = 2.5e-8f;
    EXPECT_FLOAT_EQ(kvGetJiffy(&ctx), 2.5e-8f);
}

// Whole-string numbers, with surrounding spaces allowed, are used when finite and at least 1, and
// are capped at 1000 ("1e9" gives 1000). Values below 1, trailing junk, nan, inf and an unset
// variable all give 1.0.
TEST(ReplyWaits, TheTimeoutScaleStretchesOnlyWithANumberOfAtLeastOne) {
    struct Case {
        const char *text;  // null: the variable is unset
        double scale;
    } cases[] = {
        {nullptr, 1.0}, {"", 1.0},      {"1", 1.0},      {"20", 20.0},     {"2.5", 2.5},    {" 3", 3.0},
        {"4 ", 4.0},    {"0.5", 1.0},   {"0", 1.0},      {"-5", 1.0},      {"ten", 1.0},    {"3x", 1.0},
        {"nan", 1.0},   {"inf", 1.0},   {"1e9", 1000.0}, {"1000", 1000.0},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(camctl::parseTimeoutScale(c.text), c.scale) << (c.text ? c.text : "(unset)");
    }
    // The wait is multiplied and rounded up: 50 × 2.5 is 125, 50 × 1.01 is 50.5 which becomes 51,
    // and 200 × 1000 is 200000.
    EXPECT_EQ(camctl::scaledWaitMs(100, 1.0), 100);
    EXPECT_EQ(camctl::scaledWaitMs(50, 2.5), 125);
    EXPECT_EQ(camctl::scaledWaitMs(50, 1.01), 51) << "rounded up, never shorter than asked";
    EXPECT_EQ(camctl::scaledWaitMs(200, 1000.0), 200000);
}
