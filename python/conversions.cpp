#include "conversions.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace kvcam {
namespace {

// Table order as the camera documents the channels; lookup is by exact name.
constexpr std::array<std::pair<std::string_view, unsigned>, 6> kDacChannels{{
    {"VSH", 3}, {"VB1", 0}, {"VB2", 1}, {"VB3", 2}, {"VLL", 4}, {"VGO", 5},
}};

constexpr double kStepFactor = 1.875;  // full DAC span in units of vref
constexpr int kCodeMid = 512;          // 10-bit code of the reference voltage
constexpr int kCodeShift = 6;          // the 10-bit code sits in bits 6-15
constexpr unsigned kOutOfRange = 0xFFFFFFFFu;

std::optional<int> fitInt(int64_t v) {
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

std::optional<unsigned> dacChannel(std::string_view name) {
    for (const auto &[channelName, channel] : kDacChannels)
        if (channelName == name) return channel;
    return std::nullopt;
}

unsigned dacCodeFromVolts(double volts, double vref) {
    double steps = (volts - vref) * 1024.0 / (vref * kStepFactor) + kCodeMid;
    // Truncation toward zero; anything outside the 10-bit range (NaN and
    // infinities included) would wrap when shifted, so it is refused whole.
    if (!std::isfinite(steps)) return kOutOfRange;
    double code = std::trunc(steps);
    if (code < 0.0 || code > 1023.0) return kOutOfRange;
    return static_cast<unsigned>(code) << kCodeShift;
}

double voltsFromDacCode(int code, double vref) {
    return (((code >> kCodeShift) - kCodeMid) * kStepFactor / 1024.0 + 1.0) * vref;
}

std::optional<WOI> windowFromCorners(int x0, int y0, int x1, int y1) {
    auto width = fitInt(int64_t{x1} - x0 + 1);
    auto height = fitInt(int64_t{y1} - y0 + 1);
    if (!width || !height) return std::nullopt;
    return WOI{x0, y0, *width, *height};
}

std::optional<Corners> cornersFromWindow(const WOI &w) {
    auto x1 = fitInt(int64_t{w.x} + w.width - 1);
    auto y1 = fitInt(int64_t{w.y} + w.height - 1);
    if (!x1 || !y1) return std::nullopt;
    return Corners{w.x, w.y, *x1, *y1};
}

}  // namespace kvcam
