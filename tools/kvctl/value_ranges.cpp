/*
 * Checks a parsed value against the range its property takes, before anything is written, and
 * returns a message when the value lies outside it. outOfRange picks the check by the row's name,
 * case ignored. The times, the window, the ADC offsets, the trigger mode, the LUT index and the
 * ADC resolution have checks of their own; other integers are looked up in a fixed table. Limits
 * that depend on the camera are read through kvGetProperty or kvGetJiffy, and when such a read
 * fails the value passes.
 */
#include "value_ranges.h"

#include "timing_rows.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace kvctl {
namespace {

// The 1024 family's registers and DAC words.
constexpr long long kLinePauseMin = 8, kLinePauseMax = 255;
constexpr long long kDacWordMax = 0xFFFF;
constexpr long long kHopCountMax = 255;
// 0xFFFFFF is the largest 24-bit count, 16777215 ticks.
constexpr long long kFrameTicksMin = 256, kTimingTicksMax = 0xFFFFFF;
// TriggerMode: a source 0..3 in bits 0-3, with bits 6 and 7.
constexpr long long kTriggerSourceMask = 0x0F, kTriggerFlagBits = 0xC0;

struct IntegerRange {
    const char *name;
    long long lo, hi;
};

// Integer properties with a fixed range, both families (the names do not
// overlap where the ranges differ).
constexpr IntegerRange kIntegerRanges[] = {
    {"LinePause", kLinePauseMin, kLinePauseMax},
    {"IVoltageOffsetL", 0, kDacWordMax},
    {"IVoltageOffsetH", 0, kDacWordMax},
    {"IVoltageSkim", 0, kDacWordMax},
    {"NV_IVoltageOffsetL", 0, kDacWordMax},
    {"NV_IVoltageOffsetH", 0, kDacWordMax},
    {"NV_IVoltageSkim", 0, kDacWordMax},
    {"NV_IVoltageVB1", 0, kDacWordMax},
    {"NV_IVoltageVB2", 0, kDacWordMax},
    {"NV_IVoltageVB3", 0, kDacWordMax},
    {"NV_IVoltageCh6", 0, kDacWordMax},
    {"NV_IVoltageCh7", 0, kDacWordMax},
    {"LineHopping", 1, kHopCountMax},
    {"MROI", 0, 1},
    {"DigitalGain", 1, 2},
    {"DecimationY", 1, 2},
    {"FastMode", 0, 1},
    {"GainB", 1, 18},
    {"GainG1", 1, 18},
    {"GainG2", 1, 18},
    {"GainR", 1, 18},
};

bool named(const CameraProperty &row, const char *name) { return strcasecmp(row.name, name) == 0; }

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// A float property read from the camera, or nothing when it cannot be read.
std::optional<float> readFloat(void *camera, const char *name) {
    CameraValue v{};
    // A read that succeeds but returns a type other than float counts as unreadable.
    if (kvGetProperty(camera, name, &v) != 0 || v.type != CV_FLOAT) return std::nullopt;
    return v.value.f;
}

// This returns an optional so that every check can hand back its failure directly.
std::optional<std::string> outside(const std::string &shown, const std::string &range) {
    return shown + " is outside " + range;
}

// Both bounds are inclusive: a LinePause of 8 or 255 passes, while 1000 gives "1000 is outside
// 8..255".
std::optional<std::string> checkInteger(long long v, long long lo, long long hi) {
    if (v >= lo && v <= hi) return std::nullopt;
    return outside(std::to_string(v), std::to_string(lo) + ".." + std::to_string(hi));
}

std::optional<std::string> checkSeconds(float v, float lo, float hi) {
    if (v >= lo && v <= hi) return std::nullopt;
    // A NaN fails both comparisons, so it is reported as outside.
    return outside(number(v), number(lo) + ".." + number(hi) + " seconds");
}

// Exposure: the camera's own limits, MinExposure..MaxExposure.
std::optional<std::string> checkExposure(void *camera, float v) {
    // A negative value is refused even when the camera's limits cannot be read.
    if (v < 0.0f) return number(v) + " is negative";
    auto lo = readFloat(camera, "MinExposure"), hi = readFloat(camera, "MaxExposure");
    if (!lo || !hi) return std::nullopt;
    return checkSeconds(v, *lo, *hi);
}

// Frame time (1024 family): what the 24-bit frame register holds, 256 ticks and up.
std::optional<std::string> checkFrameTime(void *camera, float v) {
    if (v < 0.0f) return number(v) + " is negative";
    double tick = kvGetJiffy(camera);
    // Writing !(tick > 0.0) also catches NaN, zero and negative tick lengths, and each of these
    // leaves the camera to judge.
    if (!(tick > 0.0)) return std::nullopt;
    // With a tick of 1e-6 s, the range is 256 and 16777215 ticks, printed as 0.000256..16.7772
    // seconds.
    return checkSeconds(v, static_cast<float>(tick * kFrameTicksMin), static_cast<float>(tick * kTimingTicksMax));
}

std::optional<std::string> checkTriggerMode(long long v) {
    // Bits outside 0x0F|0xC0 must be clear and the low nibble must be at most 3: 0x83 passes,
    // while 0x04 (source 4) and 0x10 (bit 4) fail.
    if (v >= 0 && (v & ~(kTriggerSourceMask | kTriggerFlagBits)) == 0 && (v & kTriggerSourceMask) <= 3)
        return std::nullopt;
    return std::to_string(v) + " is not a trigger mode: a source 0..3, plus 0x40 and 0x80";
}

std::optional<std::string> checkActiveLUT(void *camera, long long v) {
    CameraValue n{};
    // The count is taken from value.i without a type check. A count of 4 allows 0..3, and a count
    // of zero or less leaves the camera to judge.
    if (kvGetProperty(camera, "NumberOfLUTs", &n) != 0 || n.value.i <= 0) return std::nullopt;
    return checkInteger(v, 0, n.value.i - 1);
}

// A window x,y,w,h must lie on the sensor.
std::optional<std::string> checkWindow(void *camera, const std::vector<int> &w) {
    if (w.size() != 4) return std::nullopt;  // the library names the mismatch
    CameraValue res{};
    if (kvGetProperty(camera, "Resolution", &res) != 0 || res.count != 2 || res.value.a == nullptr)
        return std::nullopt;
    // Widening to long long keeps x + cx from overflowing int.
    const long long width = res.value.a[0], height = res.value.a[1];
    const long long x = w[0], y = w[1], cx = w[2], cy = w[3];
    // On a 640 x 480 sensor, 600,0,40,480 passes because 600 + 40 = 640, while 600,0,41,480 fails.
    if (x >= 0 && y >= 0 && cx >= 1 && cy >= 1 && x + cx <= width && y + cy <= height) return std::nullopt;
    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(cx) + "," + std::to_string(cy) +
           " does not lie on the " + std::to_string(width) + " x " + std::to_string(height) +
           " sensor (x,y from 0, width and height from 1)";
}

std::optional<std::string> checkBytes(const std::vector<int> &values) {
    for (int v : values)
        if (v < 0 || v > 255) return outside(std::to_string(v), "0..255");
    return std::nullopt;
}

}  // namespace

std::optional<std::string> outOfRange(void *camera, const CameraProperty &row, const ParsedValue &value) {
    const CameraValue &v = value.value;
    // The named checks run before the table; SensorExposure shares ExposureTime's limits.
    if (named(row, "ExposureTime") || named(row, "SensorExposure")) return checkExposure(camera, v.value.f);
    if (named(row, "FrameTime")) return checkFrameTime(camera, v.value.f);
    // VBlank refuses only negative values and has no upper bound here.
    if (named(row, "VBlank") && v.value.f < 0.0f) return number(v.value.f) + " is negative";
    if (named(row, "WOI")) return checkWindow(camera, value.array);
    if (named(row, "NV_ADCOffsets")) return checkBytes(value.array);
    if (named(row, "TriggerMode")) return checkTriggerMode(value.integer);
    if (named(row, "ActiveLUT")) return checkActiveLUT(camera, value.integer);
    if (named(row, "ADCResolution")) {
        if (value.integer == 8 || value.integer == 10) return std::nullopt;
        return std::to_string(value.integer) + " is neither 8 nor 10";
    }
    // The table is searched in order, and the first name that matches decides; a property found
    // nowhere passes.
    for (const IntegerRange &r : kIntegerRanges)
        if (named(row, r.name)) return checkInteger(value.integer, r.lo, r.hi);
    return std::nullopt;
}

}  // namespace kvctl
