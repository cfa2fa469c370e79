// The voltage control's arithmetic: conversions both ways, clamping into the
// DAC range, the shown texts and reading them back.
#include "voltage_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kvremote;

TEST(VoltageCode, CodeToVoltsAtTheDacLandmarks) {
    struct Case {
        long code;
        float vref;
        double volts;
        const char *shown;
    } cases[] = {
        {0x8000, 1.25f, 1.25, "1.25"},           // DAC value 512 is Vref
        {0x0000, 1.25f, 0.078125, "0.08"},       // DAC value 0 is 0.0625 * Vref
        {0xFFC0, 1.25f, 2.419586181640625, "2.42"},  // DAC value 1023, about 1.936 * Vref
        {0x8000, 2.0f, 2.0, "2.00"},
        {0x803F, 1.25f, 1.25, "1.25"},           // the low 6 bits are not part of the DAC value
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(codeToVolts(c.code, c.vref), c.volts) << std::hex << c.code;
        EXPECT_EQ(formatVolts(codeToVolts(c.code, c.vref)), c.shown) << std::hex << c.code;
    }
    EXPECT_EQ(formatCode(0x8000), "0x8000");
    EXPECT_EQ(formatCode(0x40), "0x0040");
}

TEST(VoltageCode, VoltsToCodeTruncatesTowardZeroAndClampsLater) {
    struct Case {
        float volts;
        long code;         // before clamping
        long clamped;      // into 0..0xFFC0
    } cases[] = {
        {1.25f, 0x8000, 0x8000},
        {1.2522f, 0x8000, 0x8000},             // 0.96 of a step above: truncated away
        {1.2478f, 0x8000, 0x8000},             // 0.96 of a step below: toward zero, not down
        {1.2545f, 0x8040, 0x8040},             // 1.97 steps up
        {0.078125f, 0x0000, 0x0000},           // exactly DAC value 0
        {0.05f, -768, 0x0000},                 // below 0.0625 * Vref
        {-3.0f, -86016, 0x0000},
        {2.5f, 0x10880, 0xFFC0},               // beyond DAC value 1023
    };
    for (const auto &c : cases) {
        long code = voltsToCode(c.volts, 1.25f);
        EXPECT_EQ(code, c.code) << c.volts;
        EXPECT_EQ(clampCode(code, kVoltageCodeMin, kVoltageCodeMax), c.clamped) << c.volts;
    }
    // Wild numbers stay far outside the range, never wrap round into it.
    EXPECT_EQ(clampCode(voltsToCode(3e38f, 1.25f), 0, 0xFFC0), 0xFFC0);
    EXPECT_EQ(clampCode(voltsToCode(-3e38f, 1.25f), 0, 0xFFC0), 0);
    EXPECT_EQ(clampCode(voltsToCode(1.0f, 0.0f), 0, 0xFFC0), 0xFFC0);
}

TEST(VoltageCode, ShownTextsReadBack) {
    struct Case {
        const char *text;
        std::optional<long> code;
    } codes[] = {
        {"0x8000", 0x8000}, {"32768", 0x8000}, {" 0xffc0 ", 0xFFC0}, {"0", 0},
        {"", std::nullopt}, {"0x", std::nullopt}, {"8000h", std::nullopt}, {"volts", std::nullopt},
        {"12 34", std::nullopt},
    };
    for (const auto &c : codes) EXPECT_EQ(parseCode(c.text), c.code) << '"' << c.text << '"';
    EXPECT_EQ(parseCode("99999999999999999999999"), std::numeric_limits<long>::max());

    struct VCase {
        const char *text;
        std::optional<float> volts;
    } volts[] = {
        {"1.25", 1.25f}, {" 0.5 ", 0.5f}, {"-1", -1.0f}, {"1,25", std::nullopt}, {"", std::nullopt},
        {"nan", std::nullopt}, {"inf", std::nullopt}, {"-infinity", std::nullopt}, {"1e39", std::nullopt},
    };
    for (const auto &c : volts) EXPECT_EQ(parseVolts(c.text), c.volts) << '"' << c.text << '"';
}
