// Window-of-interest correction: fits a window given as inclusive corners to the
// sensor and to the readout's 4-column granularity. Pure arithmetic, no camera.
#pragma once

namespace camctl::f1024 {

// Inclusive corners: x1 is the last column, y1 the last line.
struct Corners {
    int x0, y0, x1, y1;
    friend constexpr bool operator==(const Corners &, const Corners &) = default;
};

struct CorrectedWindow {
    Corners corners;
    bool corrected;  // a corner was moved, or the window is narrower than 8 columns
    int result;      // 0, 1 (corrected) or 3 (leaves the central 128 columns)
};

// Window registers keep 10 bits per corner.
constexpr int kWindowCoordMask = 0x3FF;

// Corrects a window on a sensor of width w and height h.
//  - corners beyond the sensor are pulled to its last column or line; negative
//    corners are pulled to 0 (the registers cannot hold them);
//  - reversed corners are swapped;
//  - a window narrower than 8 columns is flagged but kept;
//  - x1 is widened to the next column of the form 4k+3, x0 lowered to 4k.
// Result 3 tells the caller the window does not span the central 128 columns,
// where the readout's address preload cannot be used.
constexpr CorrectedWindow correctWindow(Corners c, int w, int h) {
    bool corrected = false;
    auto pullDown = [&corrected](int &v, int limit) {
        if (v >= limit) {
            v = limit - 1;
            corrected = true;
        }
    };
    auto pullUp = [&corrected](int &v) {
        if (v < 0) {
            v = 0;
            corrected = true;
        }
    };
    pullDown(c.x0, w);
    pullDown(c.x1, w);
    pullDown(c.y0, h);
    pullDown(c.y1, h);
    pullUp(c.x0);
    pullUp(c.x1);
    pullUp(c.y0);
    pullUp(c.y1);

    if (c.x1 < c.x0) {
        int t = c.x0;
        c.x0 = c.x1;
        c.x1 = t;
        corrected = true;
    } else if (c.x1 - c.x0 < 7) {
        corrected = true;
    }
    if (c.y1 < c.y0) {
        int t = c.y0;
        c.y0 = c.y1;
        c.y1 = t;
        corrected = true;
    }

    if ((c.x1 + 1) % 4 != 0) {
        c.x1 = (c.x1 & 0x3FC) | 3;
        corrected = true;
    }
    if (c.x0 % 4 != 0) {
        c.x0 &= 0x3FC;
        corrected = true;
    }

    int half = w / 2;
    int result = (c.x0 > half - 64 || c.x1 < half + 63) ? 3 : (corrected ? 1 : 0);
    return {c, corrected, result};
}

}  // namespace camctl::f1024
