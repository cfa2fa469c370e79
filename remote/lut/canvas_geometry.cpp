/*
 * Converts between unit-square curve points and canvas pixels; the int casts truncate toward zero.
 */
#include "canvas_geometry.h"

namespace kvremote {

CanvasPixel pointToPixel(const kvlut::SplinePoint &p) {
    return CanvasPixel{static_cast<int>(kPlotSize * p.x) + kPlotLeft, kPlotBottom - static_cast<int>(kPlotSize * p.y)};
}

kvlut::SplinePoint pixelToPoint(float px, float py) {
    return kvlut::SplinePoint{(px - kPlotLeft) / kPlotSize, ((kPlotSize - py) + kPlotTop) / kPlotSize};
}

}  // namespace kvremote
