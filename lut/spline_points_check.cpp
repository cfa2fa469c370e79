/*
 * Validates a point set and reports only the first failure found. The count is checked first. Each
 * point is then tested in order: finite, inside 0..1, x = 0 for the first, x above the previous
 * point's, and x = 1 for the last.
 */
#include "spline_points_check.h"

#include <cmath>
#include <cstdio>

namespace kvlut {

namespace {

std::string pointText(size_t index, const SplinePoint &p) {
    char buf[96];
    // The index is shown plus one, so the first point reads "point 1".
    std::snprintf(buf, sizeof buf, "point %zu (%g,%g)", index + 1, static_cast<double>(p.x),
                  static_cast<double>(p.y));
    return buf;
}

}  // namespace

std::string checkSplinePoints(std::span<const SplinePoint> points) {
    if (points.size() < 2 || points.size() > static_cast<size_t>(kMaxPoints))
        return "a spline needs 2 to " + std::to_string(kMaxPoints) + " points, got " +
               std::to_string(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const SplinePoint &p = points[i];
        // Tested first because any comparison with NaN is false, so a NaN would slip past the
        // range test below.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return pointText(i, p) + ": not a finite number";
        if (p.x < 0 || p.x > 1 || p.y < 0 || p.y > 1) return pointText(i, p) + ": coordinates must lie in 0..1";
        if (i == 0 && p.x != 0) return pointText(i, p) + ": the first point must have x = 0";
        // The negated test also refuses equal x values: 0.5 following 0.5 is rejected.
        if (i > 0 && !(p.x > points[i - 1].x))
            return pointText(i, p) + ": x must rise above that of " + pointText(i - 1, points[i - 1]);
        if (i + 1 == points.size() && p.x != 1) return pointText(i, p) + ": the last point must have x = 1";
    }
    return {};
}

}  // namespace kvlut
