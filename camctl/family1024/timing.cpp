// Exposure time and frame time: seconds to ticks, and the rule that a frame
// always holds the exposure plus the readout of the window.
#include "register_words.h"
#include "ticks.h"
#include "timing.h"

namespace camctl::f1024 {

int writeExposureTicks(void *handle, int64_t n) {
    // The old exposure is needed to keep the VurIza2 ratio; with the exposure
    // registers cached this read costs no exchange.
    int e0 = read24(handle, kRegExposure);
    bool clipped = false;
    int64_t ticks = clipTicks(n, kExposureMin, kTimingMax, &clipped);
    int r = write24(handle, kRegExposure, static_cast<uint32_t>(ticks));
    if (r < 0) return r;
    if (context(handle)->flags & kFlagVurIza2On) {
        int g = read24(handle, kRegVurIza2Time);
        if (e0 < 0) return e0;
        if (g < 0) return g;
        // A blank exposure register (0) gives no ratio to keep: the VurIza2
        // time stays as it is.
        if (e0 > 0) {
            int64_t scaled = int64_t{g} * ticks / e0;
            if (scaled > kTimingMax) scaled = kTimingMax;
            r = write24(handle, kRegVurIza2Time, static_cast<uint32_t>(scaled));
            if (r < 0) return r;
        }
    }
    return clipped ? 1 : 0;
}

int writeFrameTicks(void *handle, int64_t n) {
    bool clipped = false;
    int64_t ticks = clipTicks(n, kFrameMin, kTimingMax, &clipped);
    int r = write24(handle, kRegFrameTime, static_cast<uint32_t>(ticks));
    if (r < 0) return r;
    return clipped ? 1 : 0;
}

int setFrameTicks(void *handle, int64_t m) {
    int w = 0, h = 0;
    int r = readWindowSize(handle, &w, &h);
    if (r < 0) return r;
    int e = read24(handle, kRegExposure);
    if (e < 0) return e;
    int64_t readout = 0;
    r = readoutDelayTicks(handle, w, h, &readout);
    if (r < 0) return r;
    bool shortened = false;
    if (e + readout > m) {
        r = writeExposureTicks(handle, m - readout);
        if (r < 0) return r;
        shortened = true;
    }
    r = writeFrameTicks(handle, m);
    if (r != 0) return r;
    return shortened ? 1 : 0;
}

namespace {

float ticksToSeconds(void *handle, int ticksOrError) {
    if (ticksOrError < 0) return static_cast<float>(ticksOrError);
    return static_cast<float>(static_cast<double>(ticksOrError) * context(handle)->clockPeriod);
}

}  // namespace
}  // namespace camctl::f1024

using namespace camctl::f1024;

extern "C" {

float kvReadExposureTime(void *handle) { return ticksToSeconds(handle, read24(handle, kRegExposure)); }

float kvReadFrameTime(void *handle) { return ticksToSeconds(handle, read24(handle, kRegFrameTime)); }

int kvSetExposureTime(void *handle, float seconds) {
    int64_t n = 0;
    int r = secondsToTicks(seconds, camctl::context(handle)->clockPeriod, &n);
    if (r < 0) return r;
    int w = 0, h = 0;
    r = readWindowSize(handle, &w, &h);
    if (r < 0) return r;
    int frame = read24(handle, kRegFrameTime);
    if (frame < 0) return frame;
    int64_t readout = 0;
    r = readoutDelayTicks(handle, w, h, &readout);
    if (r < 0) return r;

    bool raised = false;
    if (n > frame - readout) {
        r = writeFrameTicks(handle, readout + n);
        if (r < 0) return r;
        raised = true;
    }
    // A clipped exposure is not reported: the caller rereads the times anyway.
    r = writeExposureTicks(handle, n);
    if (r < 0) return r;
    return raised ? 1 : 0;
}

int kvSetFrameTime(void *handle, float seconds) {
    int64_t m = 0;
    int r = secondsToTicks(seconds, camctl::context(handle)->clockPeriod, &m);
    if (r < 0) return r;
    return setFrameTicks(handle, m);
}

}  // extern "C"
