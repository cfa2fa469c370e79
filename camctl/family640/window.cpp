// The window of interest: registers 1 (first row + 2), 2 (first column + 16),
// 3 (last row + 3, counted from the first row's offset) and 4 (last column).
#include "exposure.h"
#include "pixel_clock.h"

namespace camctl {
namespace {

constexpr int kColumnOffset = 16;
constexpr int kRowOffset = 2;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

}  // namespace
}  // namespace camctl

extern "C" {

int kvSetWOI(void *handle, const WOI *w) {
    using namespace camctl;
    if (w == nullptr || w->x < 0 || w->y < 0 || w->width < 1 || w->height < 1 || w->x >= kWidth - 1 ||
        w->y >= kHeight - 1)
        return KV_ERR_INVALID_VALUE;
    Context640 &ctx = ctx640(handle);
    int result = 0;
    int lastColumn = w->x + w->width + kColumnOffset - 1;
    if (w->width > kWidth) {
        lastColumn = w->x + kWidth + kColumnOffset - 1;
        result = KV_CORRECTED;
    }
    int height = w->height;
    if (height > kHeight) {
        height = kHeight;
        result = KV_CORRECTED;
    }
    // The readout below is timed for the new window; a window that does not
    // reach the camera gives the old height back.
    const int previousHeight = ctx.windowHeight;
    auto fail = [&](int error) {
        ctx.windowHeight = previousHeight;
        return error;
    };
    ctx.windowHeight = height;
    // A shorter window may leave the readout longer than the exposure: the
    // exposure is written again so that the sync mode follows.
    float delay = readoutDelay(ctx);
    if (delay < 0.0f) return fail(static_cast<int>(delay));
    if (delay > 0.0f) {
        float exposure = readExposure(ctx);
        if (exposure < 0.0f) return fail(static_cast<int>(exposure));
        int r = writeExposure(ctx, exposure);
        if (r < 0) return fail(r);
        // 3 (timing adjusted) outranks 1; a plain 0 keeps the correction.
        if (r > result) result = r;
    }
    const int writes[][2] = {
        {2, w->x + kColumnOffset},
        {1, w->y + kRowOffset},
        {4, lastColumn},
        {3, height + w->y + kRowOffset + 1},
    };
    for (const auto &[reg, value] : writes)
        if (int r = kvWriteReg(handle, reg, value); r < 0) return fail(r);
    return result;
}

int kvReadWOI(void *handle, WOI *out) {
    if (out == nullptr) return KV_ERR_INVALID_VALUE;
    int regs[5] = {};
    for (int reg = 1; reg <= 4; ++reg) {
        regs[reg] = kvReadReg(handle, reg);
        if (regs[reg] < 0) return regs[reg];
    }
    out->x = regs[2] - camctl::kColumnOffset;
    out->y = regs[1] - camctl::kRowOffset;
    out->width = regs[4] - regs[2] + 1;
    out->height = regs[3] - regs[1] - 1;
    return 0;
}

}  // extern "C"
