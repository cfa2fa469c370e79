#include "spline.h"

#include <vector>

namespace kvlut {

void ComputeSpline(std::span<SplineSegment> segments, std::span<const SplinePoint> points) {
    const size_t n = points.size();
    if (n < 2 || segments.size() < n - 1) return;
    // y2: second derivatives at the points; w: the forward sweep's right side.
    std::vector<float> y2(n), w(n);
    y2[0] = 0;
    w[0] = 0;
    for (size_t i = 1; i + 1 < n; ++i) {
        const SplinePoint &p = points[i - 1], &q = points[i], &r = points[i + 1];
        float sig = (q.x - p.x) / (r.x - p.x);
        float pv = sig * y2[i - 1] + 2.0f;
        y2[i] = (sig - 1.0f) / pv;
        float slopes = (r.y - q.y) / (r.x - q.x) - (q.y - p.y) / (q.x - p.x);
        w[i] = (6.0f * slopes / (r.x - p.x) - sig * w[i - 1]) / pv;
    }
    y2[n - 1] = 0;
    for (size_t k = n - 1; k-- > 0;) y2[k] = y2[k] * y2[k + 1] + w[k];
    for (size_t k = 0; k + 1 < n; ++k) {
        float h = points[k + 1].x - points[k].x;
        SplineSegment &s = segments[k];
        s.a = points[k].y;
        s.b = (points[k + 1].y - points[k].y) / h - h * (2.0f * y2[k] + y2[k + 1]) / 6.0f;
        s.c = y2[k] / 2.0f;
        s.d = (y2[k + 1] - y2[k]) / (6.0f * h);
    }
}

float EvaluateSegment(const SplineSegment &s, float t) { return s.a + s.b * t + s.c * t * t + s.d * t * t * t; }

void SampleSpline(std::span<const SplineSegment> segments, std::span<const SplinePoint> points,
                  std::span<uint8_t> lut) {
    const size_t n = points.size();
    if (n < 2 || segments.size() < n - 1 || lut.size() < 2) return;
    size_t k = 0;
    float start = points[0].x, end = points[1].x;
    const float last = static_cast<float>(lut.size() - 1);
    for (size_t i = 0; i < lut.size(); ++i) {
        float u = static_cast<float>(i) / last;
        float v = EvaluateSegment(segments[k], u - start);
        if (v < 0.0f) v = 0.0f;
        if (v > 1.0f) v = 1.0f;
        // The product is formed in double, where it is exact: only v = 1 reaches 255.
        lut[i] = static_cast<uint8_t>(static_cast<int>(static_cast<double>(v) * 255.0));
        // The last segment stays in force to the end: there is none after it.
        if (u >= end && k + 2 < n) {
            ++k;
            start = end;
            end = points[k + 1].x;
        }
    }
}

}  // namespace kvlut
