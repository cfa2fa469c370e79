#include "exposure.h"

#include "pixel_clock.h"

#include <cmath>

namespace camctl {
namespace {

constexpr int kSyncRegister = 7;
constexpr int kOverlapped = 5;     // exposure runs during readout
constexpr int kSequential = 4;     // exposure shorter than the readout waits for it
constexpr int kBlockRegister = 8;
constexpr int kLineRegister = 9;

}  // namespace

namespace {

// The exposure the registers stand for, as the reads give it.
float exposureOf(float line, int blocks, int lines) {
    return static_cast<float>(lines) * line + static_cast<float>(blocks) * (line * kLinesPerBlock);
}

}  // namespace

float readExposure(Context640 &ctx) {
    float line = lineTime(ctx);
    int lines = kvReadReg(&ctx, kLineRegister);
    if (lines < 0) return static_cast<float>(lines);
    int blocks = kvReadReg(&ctx, kBlockRegister);
    if (blocks < 0) return static_cast<float>(blocks);
    return exposureOf(line, blocks, lines);
}

int writeExposure(Context640 &ctx, float seconds) {
    float line = lineTime(ctx);
    if (!(line > 0.0f)) return KV_ERR_HEADER_INVALID;
    float block = line * kLinesPerBlock;
    if (!(seconds >= 0.0f) || seconds / block > 0xFFFF) return KV_ERR_INVALID_VALUE;
    int mode = kvReadReg(&ctx, kSyncRegister);
    if (mode < 0) return mode;
    int result = 0;
    float readout = readoutTime(ctx);
    int newMode = mode;
    if (mode == kOverlapped && seconds < readout) newMode = kSequential;
    if (mode == kSequential && seconds >= readout) newMode = kOverlapped;
    if (newMode != mode) {
        if (int r = kvWriteReg(&ctx, kSyncRegister, newMode); r < 0) return r;
        result = KV_TIMING_ADJUSTED;
    }
    auto blocks = static_cast<int>(seconds / block);
    auto lines = static_cast<int>((seconds - block * static_cast<float>(blocks)) / line);
    // A time that reads back as one line more means that line: the float of a
    // whole number of lines may fall just below it, and a time read and
    // written back must leave the registers as they were.
    int nextBlocks = lines + 1 == kLinesPerBlock ? blocks + 1 : blocks;
    int nextLines = lines + 1 == kLinesPerBlock ? 0 : lines + 1;
    if (exposureOf(line, nextBlocks, nextLines) == seconds) {
        blocks = nextBlocks;
        lines = nextLines;
    }
    if (int r = kvWriteReg(&ctx, kBlockRegister, blocks); r < 0) return r;
    if (int r = kvWriteReg(&ctx, kLineRegister, lines); r < 0) return r;
    return result;
}

float readoutDelay(Context640 &ctx) {
    float exposure = readExposure(ctx);
    if (exposure < 0.0f) return exposure;
    float readout = readoutTime(ctx);
    return readout > exposure ? readout : 0.0f;
}

}  // namespace camctl

extern "C" {

int kvSetExposureTime(void *handle, float seconds) { return camctl::writeExposure(camctl::ctx640(handle), seconds); }

float kvReadExposureTime(void *handle) { return camctl::readExposure(camctl::ctx640(handle)); }

// The window is the one the handle keeps; width and height are not used here.
float kvCalcReadoutDelay(void *handle, int, int) { return camctl::readoutDelay(camctl::ctx640(handle)); }

float kvReadFrameTime(void *handle) {
    camctl::Context640 &ctx = camctl::ctx640(handle);
    float exposure = camctl::readExposure(ctx);
    if (exposure < 0.0f) return exposure;
    float delay = camctl::readoutDelay(ctx);
    if (delay < 0.0f) return delay;
    return exposure + delay;
}

// The frame time follows from exposure and readout; it cannot be set.
int kvSetFrameTime(void *, float) { return KV_CORRECTED; }

}  // extern "C"
