// What the LUT editor's canvas draws and how the mouse edits the curve, as
// functions over the curve model: the canvas only turns events into these
// calls and draws what they return.
#pragma once

#include "canvas_geometry.h"
#include "lut_model.h"

#include <array>
#include <span>
#include <vector>

namespace kvremote {

using kvlut::LUTModel;

// The Free curve: one point per plot column, (16 + c, 272 - value). With 256
// entries or more, the value is the integer mean of the column's group of
// entries (entries / 256 of them); with fewer, an entry spans several columns
// and each column shows the entry under it. Drawn as a line through the
// points, so a steep curve stays connected.
std::array<CanvasPixel, kPlotSize> freeCurve(std::span<const uint8_t> lut);

struct CanvasLine {
    CanvasPixel from, to;
};

// The spline: eight straight pieces per segment, evaluated with the model's
// coefficients and limited to the plot. Empty without buffers.
std::vector<CanvasLine> splineCurve(const LUTModel &model);

// A Free-mode stroke at canvas pixel (x, y): sets the entry under the pointer
// and fills the entries between it and the neighbouring column heads by
// truncated linear steps (the last column fills the rest of its group).
// Nothing happens without buffers.
void freeStroke(std::span<uint8_t> lut, int x, int y);

// A handle on the canvas: the centre of its marker in canvas pixels and the
// index of the edit point it stands for. The canvas draws every handle with
// one shared marker bitmap.
struct EditPoint {
    float x = 0;
    float y = 0;
    int index = 0;
};

// The canvas's handles, in point order. Points are moved, never added or
// removed, so the list is rebuilt only when the points are replaced.
using PointList = std::vector<EditPoint>;

inline constexpr int kMarkerSize = 8;

// One handle per point of the model, at the point's pixel.
PointList handlesForPoints(const LUTModel &model);

// The list position of the first handle whose hit rectangle, (x - 10, y - 10)
// with side kMarkerSize + 10, holds the pointer; -1 for none.
int hitHandle(std::span<const EditPoint> handles, int x, int y);

// Drags the handle at list position `which` to pointer (x, y): the end points
// move only vertically, inner points stop 2 pixels short of their neighbours,
// everything stays inside the plot. Moves the model's point along and
// recomputes the spline unless the move was limited by a neighbour. True when
// it was so limited.
bool dragHandle(LUTModel &model, std::span<EditPoint> handles, size_t which, int x, int y);

}  // namespace kvremote
