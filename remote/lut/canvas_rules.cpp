/*
 * Turns LUT bytes and the spline model into what the canvas draws, and mouse positions into edits.
 * freeCurve and splineCurve give points and lines to draw, and freeStroke writes raw LUT bytes.
 * handlesForPoints numbers each handle with its model point index, hitHandle finds the handle
 * under the pointer, and dragHandle moves a handle and its model point together. Handle list
 * positions and point indices stay in step only while the list is rebuilt from the current points.
 */
#include "canvas_rules.h"

#include <algorithm>

namespace kvremote {

namespace {

int clampInt(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

std::array<CanvasPixel, kPlotSize> freeCurve(std::span<const uint8_t> lut) {
    std::array<CanvasPixel, kPlotSize> points{};
    const size_t n = lut.size();
    for (int c = 0; c < kPlotSize; ++c) {
        int value = 0;
        if (n >= static_cast<size_t>(kPlotSize)) {
            const size_t group = n / kPlotSize;
            unsigned sum = 0;
            // With 4096 entries the group is 16, so column c averages entries 16c..16c+15 with a
            // truncating integer mean. With 300 entries the group is 1 and entries 256..299 are
            // not shown.
            for (size_t k = 0; k < group; ++k) sum += lut[static_cast<size_t>(c) * group + k];
            value = static_cast<int>(sum / group);
        } else if (n > 0) {
            // With 64 entries column c shows entry c * 64 / 256, so each entry spans four columns.
            value = lut[static_cast<size_t>(c) * n / kPlotSize];
        }
        points[static_cast<size_t>(c)] = CanvasPixel{kPlotLeft + c, kPlotBottom - value};
    }
    return points;
}

std::vector<CanvasLine> splineCurve(const LUTModel &model) {
    std::vector<CanvasLine> lines;
    if (!model.hasBuffers()) return lines;
    auto points = model.points();
    auto segments = model.segments();
    // Stops at whichever runs out first, points minus one or segments.
    for (size_t k = 0; k + 1 < points.size() && k < segments.size(); ++k) {
        int x0 = static_cast<int>(kPlotSize * points[k].x), y0 = static_cast<int>(kPlotSize * points[k].y);
        // t runs from the segment's start in eighths of its x width, and point k's x is added back
        // for the pixel column.
        const float step = (points[k + 1].x - points[k].x) * 0.125f;
        float t = 0;
        for (int piece = 0; piece < 8; ++piece) {
            t += step;
            float v = kvlut::EvaluateSegment(segments[k], t);
            // Only the evaluated values are clamped to 0..255; the starting knot (x0, y0) is used
            // as it is.
            int y = clampInt(static_cast<int>(kPlotSize * v), 0, 255);
            int x = static_cast<int>(kPlotSize * (t + points[k].x));
            lines.push_back({{kPlotLeft + x0, kPlotBottom - y0}, {kPlotLeft + x, kPlotBottom - y}});
            x0 = x;
            y0 = y;
        }
    }
    return lines;
}

void freeStroke(std::span<uint8_t> lut, int x, int y) {
    const size_t n = lut.size();
    if (n == 0) return;
    // For example y = 300 gives 272 - 300 = -28, which clamps to 0.
    const int value = clampInt(kPlotBottom - y, 0, 255);
    const int c = clampInt(x - kPlotLeft, 0, kPlotSize - 1);
    if (n < static_cast<size_t>(kPlotSize)) {
        // Fewer entries than columns: the entry whose columns hold the pointer.
        lut[static_cast<size_t>(c) * n / kPlotSize] = static_cast<uint8_t>(value);
        return;
    }
    const size_t group = n / kPlotSize;
    const size_t i = static_cast<size_t>(c) * group;
    lut[i] = static_cast<uint8_t>(value);
    // i >= 1 holds exactly when c >= 1. For example, with a group of 16, a previous head of 0 and
    // a new value of 160, s = 10 and the entries in between get 10, 20, ..., 150.
    if (i >= 1) {
        // From the previous column head up to this one, by a running sum.
        const float s = (static_cast<float>(lut[i]) - lut[i - group]) / static_cast<float>(group);
        float v = lut[i - group];
        for (size_t m = 1; m < group; ++m) {
            v += s;
            // The int cast truncates each step toward zero.
            lut[i - group + m] = static_cast<uint8_t>(static_cast<int>(v));
        }
    }
    if (c < kPlotSize - 1) {
        // From the next column head back down to this one.
        const float s = (static_cast<float>(lut[i]) - lut[i + group]) / static_cast<float>(group);
        float v = lut[i + group];
        for (size_t m = 1; m < group; ++m) {
            v += s;
            lut[i + group - m] = static_cast<uint8_t>(static_cast<int>(v));
        }
    } else {
        // The last column has no next head, so its group's remaining entries take its value; with
        // a group of 1 this range is empty.
        std::fill(lut.begin() + static_cast<std::ptrdiff_t>(i + 1), lut.begin() + static_cast<std::ptrdiff_t>(i + group),
                  lut[i]);
    }
}

PointList handlesForPoints(const LUTModel &model) {
    PointList handles;
    auto points = model.points();
    for (size_t i = 0; i < points.size(); ++i) {
        CanvasPixel p = pointToPixel(points[i]);
        handles.push_back(EditPoint{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<int>(i)});
    }
    return handles;
}

int hitHandle(std::span<const EditPoint> handles, int x, int y) {
    for (size_t k = 0; k < handles.size(); ++k) {
        int left = static_cast<int>(handles[k].x) - 10, top = static_cast<int>(handles[k].y) - 10;
        // The rectangle starts 10 pixels left of and above the centre and is 18 wide, so it
        // reaches only 8 pixels right of and below it: a handle at (100, 100) is hit for x
        // 90..107.
        int side = kMarkerSize + 10;
        if (x >= left && x < left + side && y >= top && y < top + side) return static_cast<int>(k);
    }
    return -1;
}

bool dragHandle(LUTModel &model, std::span<EditPoint> handles, size_t which, int x, int y) {
    // A rejected call returns false, the same answer as an unlimited move, and changes nothing.
    if (which >= handles.size() || !model.hasBuffers()) return false;
    EditPoint &h = handles[which];
    auto points = model.points();
    if (h.index < 0 || static_cast<size_t>(h.index) >= points.size()) return false;
    kvlut::SplinePoint &point = points[static_cast<size_t>(h.index)];
    bool limited = false;
    // The first and last model points keep their x and the handle's x; only y moves, clamped to
    // 16..271.
    if (h.index == 0 || static_cast<size_t>(h.index) + 1 == points.size()) {
        y = clampInt(y, kPlotFirstPixel, kPlotLastPixel);
        point.y = pixelToPoint(0, static_cast<float>(y)).y;
    } else {
        // Inner handles have a list neighbour on both sides.
        if (which == 0 || which + 1 >= handles.size()) return false;
        const EditPoint &prev = handles[which - 1], &next = handles[which + 1];
        // With prev at 100 and next at 120, a pointer at 119 gives x = 118 (limited) and a pointer
        // at 101 gives x = 102 (limited).
        if (prev.x < static_cast<float>(x - 1)) {
            if (static_cast<int>(next.x) <= x + 1) {
                x = static_cast<int>(next.x) - 2;
                limited = true;
            }
        } else {
            x = static_cast<int>(prev.x) + 2;
            limited = true;
        }
        // The plot clamp comes after the neighbour limit and can override it at the edges.
        x = clampInt(x, kPlotFirstPixel, kPlotLastPixel);
        y = clampInt(y, kPlotFirstPixel, kPlotLastPixel);
        point = pixelToPoint(static_cast<float>(x), static_cast<float>(y));
        h.x = static_cast<float>(x);
    }
    h.y = static_cast<float>(y);
    // A limited move still updates the point and the handle but leaves the spline uncomputed until
    // a later unlimited move.
    if (!limited) model.ComputeSpline();
    return limited;
}

}  // namespace kvremote
