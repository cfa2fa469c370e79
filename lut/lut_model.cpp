/*
 * InitLUT builds the model in order: LUT buffer, default points, segment storage sized for one
 * segment fewer than the points, then the spline. FillLUTFromSpline samples those segments into
 * the bytes, but only in Spline mode and when there are buffers.
 */
#include "lut_model.h"

#include <algorithm>

namespace kvlut {

std::span<const SplinePoint, kEditorPoints> defaultPoints() {
    static constexpr SplinePoint points[kEditorPoints] = {
        {0.0f, 0.0f}, {0.25f, 0.1f}, {0.5f, 0.5f}, {0.75f, 0.8f}, {1.0f, 1.0f}};
    return points;
}

bool LUTModel::InitLUT(size_t size) {
    // Sizes 0 and 1 change nothing.
    if (size < 2) return false;
    lut_.assign(size, 0);
    SetDefaultPoints();
    segments_.assign(static_cast<size_t>(nPoints_ - 1), SplineSegment{});
    ComputeSpline();
    return true;
}

void LUTModel::SetDefaultPoints() {
    nPoints_ = kEditorPoints;
    auto d = defaultPoints();
    std::copy(d.begin(), d.end(), points_.begin());
}

void LUTModel::ComputeSpline() {
    // Segments sized for another point count are left as they are rather than computed out of
    // bounds.
    if (segments_.size() + 1 != static_cast<size_t>(nPoints_)) return;
    kvlut::ComputeSpline(segments_, points());
}

void LUTModel::FillLUTFromSpline() {
    if (curveType_ != CurveType::Spline || !hasBuffers()) return;
    SampleSpline(segments_, points(), lut_);
}

}  // namespace kvlut
