// Window of interest: corrected corners written to the window registers, with
// address preload switched to match.
#include "register_words.h"
#include "timing.h"
#include "window_rules.h"

#include <algorithm>
#include <climits>

namespace camctl::f1024 {
namespace {

constexpr int kAddrPreloadBit = 5;  // register 13

int readCorners(void *handle, Corners *c) {
    int *fields[] = {&c->x0, &c->y0, &c->x1, &c->y1};
    int reg = kRegX0;
    for (int *f : fields) {
        int v = read16(handle, reg);
        if (v < 0) return v;
        *f = v & kWindowCoordMask;
        reg += 2;
    }
    return 0;
}

int writeCorners(void *handle, const Corners &c) {
    const int values[] = {c.x0, c.y0, c.x1, c.y1};
    int reg = kRegX0;
    for (int v : values) {
        int r = write16(handle, reg, static_cast<uint32_t>(v));
        if (r < 0) return r;
        reg += 2;
    }
    return 0;
}

// Corrects and writes corners: 0, 1, 3 or an error.
int setCorners(void *handle, Corners c, bool switchPreload) {
    const CameraContext &ctx = *context(handle);
    // Without a readable header the sensor size is unknown, and every window
    // would be clipped to nothing.
    if (ctx.sensorWidth <= 0 || ctx.sensorHeight <= 0) return KV_ERR_HEADER_INVALID;
    CorrectedWindow cw = correctWindow(c, ctx.sensorWidth, ctx.sensorHeight);
    if (!switchPreload) {
        int r = writeCorners(handle, cw.corners);
        return r < 0 ? r : cw.result;
    }
    int mode = kvReadReg(handle, kRegClockMode);
    if (mode < 0) return mode;
    const int preload = bitMask(kAddrPreloadBit);
    // Preload goes off before a window outside the central columns is written,
    // and on only after a central window is in place.
    if (cw.result == 3) {
        if (mode & preload) {
            int r = kvWriteReg(handle, kRegClockMode, mode & ~preload);
            if (r < 0) return r;
        }
        int r = writeCorners(handle, cw.corners);
        return r < 0 ? r : cw.result;
    }
    int r = writeCorners(handle, cw.corners);
    if (r < 0) return r;
    if (!(mode & preload)) {
        r = kvWriteReg(handle, kRegClockMode, mode | preload);
        if (r < 0) return r;
    }
    return cw.result;
}

// The last column or line of a window starting at `start` with `size` pixels,
// held in int range so that absurd sizes are clipped rather than overflow.
int lastOf(int start, int size) {
    long long last = static_cast<long long>(start) + size - 1;
    return static_cast<int>(std::clamp<long long>(last, INT_MIN, INT_MAX));
}

}  // namespace

int readWindowSize(void *handle, int *width, int *height) {
    Corners c{};
    int r = readCorners(handle, &c);
    if (r < 0) return r;
    *width = c.x1 - c.x0 + 1;
    *height = c.y1 - c.y0 + 1;
    return 0;
}

}  // namespace camctl::f1024

using namespace camctl::f1024;

extern "C" {

int kvSetWOI(void *handle, const WOI *w) {
    if (w == nullptr) return KV_ERR_INVALID_VALUE;
    Corners c{w->x, w->y, lastOf(w->x, w->width), lastOf(w->y, w->height)};
    return setCorners(handle, c, true);
}

int kvReadWOI(void *handle, WOI *out) {
    if (out == nullptr) return KV_ERR_INVALID_VALUE;
    Corners c{};
    int r = readCorners(handle, &c);
    if (r < 0) return r;
    *out = WOI{c.x0, c.y0, c.x1 - c.x0 + 1, c.y1 - c.y0 + 1};
    return 0;
}

int kvSetROI(void *handle, int x0, int y0, int x1, int y1) {
    return setCorners(handle, Corners{x0, y0, x1, y1}, false);
}

int kvReadROI(void *handle, int *x0, int *y0, int *x1, int *y1) {
    if (!x0 || !y0 || !x1 || !y1) return KV_ERR_INVALID_VALUE;
    Corners c{};
    int r = readCorners(handle, &c);
    if (r < 0) return r;
    *x0 = c.x0;
    *y0 = c.y0;
    *x1 = c.x1;
    *y1 = c.y1;
    return 0;
}

}  // extern "C"
