// The natural cubic spline through LUT edit points and its sampling into LUT
// bytes. Every stored quantity is a 32-bit float, as the editor keeps them, so
// the bytes come out the same wherever the curve is sampled.
#pragma once

#include <cstdint>
#include <span>

namespace kvlut {

// An edit point, both coordinates normalised to 0..1.
struct SplinePoint {
    float x = 0;
    float y = 0;
};

// One spline segment from x_k to x_(k+1): a + b*t + c*t^2 + d*t^3 with t = x - x_k.
struct SplineSegment {
    float a = 0, b = 0, c = 0, d = 0;
};

inline constexpr int kMaxPoints = 16;

// Fills points.size() - 1 segments of the natural spline (second derivative 0
// at both ends). Needs at least two points with x rising strictly;
// `segments` must hold points.size() - 1 entries.
void ComputeSpline(std::span<SplineSegment> segments, std::span<const SplinePoint> points);

// The segment's value at t (t = x - start of the segment).
float EvaluateSegment(const SplineSegment &segment, float t);

// Samples the spline into `lut`: entry i stands for u = i / (size - 1); the
// value is clipped to 0..1 and scaled by 255 with truncation, so only exactly
// 1.0 gives 255. The segment moves on at most once per entry, after the entry
// has been computed with the segment in force. `lut` needs at least 2 entries.
void SampleSpline(std::span<const SplineSegment> segments, std::span<const SplinePoint> points,
                  std::span<uint8_t> lut);

}  // namespace kvlut
