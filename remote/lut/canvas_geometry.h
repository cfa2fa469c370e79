// Where the LUT curve sits on the editor's canvas: a 256 x 256 plot whose
// bottom-left corner is at (16, 272) on a 288 x 288 canvas, y growing upwards
// in the model and downwards on the canvas. Conversions truncate toward zero.
#pragma once

#include "spline.h"

namespace kvremote {

inline constexpr int kCanvasSize = 288;
inline constexpr int kPlotSize = 256;
inline constexpr int kPlotLeft = 16;
inline constexpr int kPlotTop = 16;
inline constexpr int kPlotBottom = 272;
// Handles stay inside the plot: pixel coordinates 16..271.
inline constexpr int kPlotFirstPixel = kPlotLeft;
inline constexpr int kPlotLastPixel = kPlotLeft + kPlotSize - 1;

struct CanvasPixel {
    int x = 0;
    int y = 0;
};

// px = trunc(256 x) + 16, py = 272 - trunc(256 y).
CanvasPixel pointToPixel(const kvlut::SplinePoint &p);
// x = (px - 16) / 256, y = ((256 - py) + 16) / 256.
kvlut::SplinePoint pixelToPoint(float px, float py);

}  // namespace kvremote
