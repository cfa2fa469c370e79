// Clock-tick arithmetic of the timing registers: seconds to ticks and back, the
// register limits, and the readout delay of a window. Pure arithmetic, no camera.
#pragma once

#include "camctl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace camctl::f1024 {

constexpr int64_t kExposureMin = 16;
constexpr int64_t kFrameMin = 256;
constexpr int64_t kTimingMax = 0xFFFFFF;  // 24-bit registers
constexpr int kLinePauseMin = 8;
constexpr int kLinePauseMax = 255;

// Seconds to clock ticks of period `period`, truncated toward zero. A time
// that is the float the timing reads give for one tick more (n ticks read as
// float(n × period), which may fall just below n × period) means that tick
// count: a time read and written back, or 0.005 typed for 200000 ticks, leaves
// the register at that count instead of one tick short. Without a clock period
// (no readable header) there is no conversion: -892. A time that is not a
// number gives -921. Results far beyond the 24-bit registers are held at the
// int64 range so that the later register clip sees them as too large.
inline int secondsToTicks(double seconds, double period, int64_t *ticks) {
    if (!(period > 0.0) || !std::isfinite(period)) return KV_ERR_HEADER_INVALID;
    if (std::isnan(seconds)) return KV_ERR_INVALID_VALUE;
    double t = std::trunc(seconds / period);
    if (std::isfinite(t) && static_cast<float>((t + 1.0) * period) == static_cast<float>(seconds)) t += 1.0;
    constexpr double kLimit = 4.0e18;
    *ticks = static_cast<int64_t>(std::clamp(t, -kLimit, kLimit));
    return 0;
}

// Readout delay in ticks for a window w × h with line pause L: each line costs
// the pause plus one tick per group of sensor taps, and the frame starts with
// one pause and 64 ticks of overhead. The pause is counted per readout divider.
constexpr int64_t readoutTicks(int linePause, int divider, int sensorTaps, int w, int h) {
    int64_t q = linePause / (divider > 0 ? divider : 1);
    int64_t s = w / (sensorTaps > 0 ? sensorTaps : 1);
    return q + int64_t{h} * (q + s) + 64;
}

// Clips a tick count into [lo, hi]; *clipped tells whether it moved.
constexpr int64_t clipTicks(int64_t n, int64_t lo, int64_t hi, bool *clipped) {
    int64_t c = std::clamp(n, lo, hi);
    *clipped = c != n;
    return c;
}

}  // namespace camctl::f1024
