/*
 * Turns the "PixelClock" property into the clock the camera actually runs at: halved for a
 * half-rate link, and halved again when "FastMode" reads 0. The result sets the context's pixel
 * period. lineTime and readoutTime also need readBlanking and windowHeight to have been set first.
 */
#include "pixel_clock.h"

#include "comio.h"

namespace camctl {

float linkPixelClock(Context640 &ctx) {
    CameraValue v{};
    int r = kvGetProperty(&ctx, "PixelClock", &v);
    if (r < 0) return static_cast<float>(r);
    float clock = v.value.f;
    int fullRate = 1;
    // fullRate starts at 1, so only a successful query that reports 0 halves the clock; a failed
    // query leaves it whole.
    if ((ctx.flags640 & kFlag640LinkSpeedQuery) != 0 && QueryCom(ctx.port, &fullRate) != 0 && fullRate == 0)
        clock /= 2.0f;
    return clock;
}

float pixelClock(Context640 &ctx) {
    float clock = linkPixelClock(ctx);
    if (clock <= 0.0f) return clock;
    CameraValue fast{};
    if (kvGetProperty(&ctx, "FastMode", &fast) == 0 && fast.type == CV_SMALL && fast.value.i == 0) clock /= 2.0f;
    return clock;
}

bool setPixelPeriod(Context640 &ctx, float clockMHz) {
    if (!(clockMHz > 0.0f)) return false;
    // A 40 MHz clock gives 1e-6 / 40 = 25 ns per pixel.
    ctx.pixelPeriod = 1e-6f / clockMHz;
    ctx.clockPeriod = ctx.pixelPeriod;
    return true;
}

int readBlanking(Context640 &ctx) {
    int h = kvReadReg(&ctx, 5);
    if (h < 0) return h;
    int v = kvReadReg(&ctx, 6);
    if (v < 0) return v;
    ctx.hblank = h;
    ctx.vblank = v;
    return 0;
}

float lineTime(const Context640 &ctx) { return static_cast<float>(ctx.hblank + 671) * ctx.pixelPeriod; }

float readoutTime(const Context640 &ctx) {
    return lineTime(ctx) * static_cast<float>(ctx.vblank + ctx.windowHeight + 2);
}

}  // namespace camctl
