// The LUT curve model of the editor: the LUT bytes, the edit points, the spline
// through them and the curve type. In Free mode the bytes are the curve; in
// Spline mode they follow the spline whenever FillLUTFromSpline runs.
#pragma once

#include "spline.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kvlut {

enum class CurveType : int { Free = 0, Spline = 1 };

// The editor always works with this many points.
inline constexpr int kEditorPoints = 5;

// (0, 0), (0.25, 0.1), (0.5, 0.5), (0.75, 0.8), (1, 1).
std::span<const SplinePoint, kEditorPoints> defaultPoints();

class LUTModel {
public:
    // Allocates `size` LUT entries, sets the default points and computes the
    // spline. A size below 2 is no LUT: the model stays without buffers and the
    // call returns false.
    bool InitLUT(size_t size);
    bool hasBuffers() const { return !lut_.empty(); }

    // Five default points; neither recomputes the spline nor touches handles.
    void SetDefaultPoints();
    void ComputeSpline();
    // Spline mode: every LUT byte from the spline. Free mode: nothing.
    void FillLUTFromSpline();

    std::span<uint8_t> lut() { return lut_; }
    std::span<const uint8_t> lut() const { return lut_; }
    int pointCount() const { return nPoints_; }
    // The points in use (pointCount() of them).
    std::span<SplinePoint> points() { return std::span(points_).first(static_cast<size_t>(nPoints_)); }
    std::span<const SplinePoint> points() const {
        return std::span(points_).first(static_cast<size_t>(nPoints_));
    }
    // All 16 slots, for a store that fills them.
    std::span<SplinePoint, kMaxPoints> pointArray() { return points_; }
    std::span<const SplineSegment> segments() const { return segments_; }
    CurveType curveType() const { return curveType_; }
    void setCurveType(CurveType t) { curveType_ = t; }

private:
    std::vector<uint8_t> lut_;
    std::array<SplinePoint, kMaxPoints> points_{};
    int nPoints_ = 0;
    std::vector<SplineSegment> segments_;
    CurveType curveType_ = CurveType::Spline;
};

}  // namespace kvlut
