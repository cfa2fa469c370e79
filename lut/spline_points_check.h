// The rule every point set must meet before a spline is computed from it:
// 2 to 16 points, finite coordinates in 0..1, x rising strictly from x = 0 to
// x = 1. A set that breaks it would make the sampling walk past the last
// segment or divide by a zero span.
#pragma once

#include "spline.h"

#include <span>
#include <string>

namespace kvlut {

// Empty when the points are fit; otherwise one line naming the first bad point
// (counted from 1) and what is wrong with it.
std::string checkSplinePoints(std::span<const SplinePoint> points);

}  // namespace kvlut
