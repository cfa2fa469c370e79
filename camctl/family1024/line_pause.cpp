// Line pause: the idle ticks between two lines of the readout.
#include "context.h"
#include "register_words.h"
#include "ticks.h"
#include "timing.h"

using namespace camctl::f1024;

extern "C" {

int kvReadLinePause(void *handle) { return kvReadReg(handle, kRegLinePause); }

int kvSetLinePause(void *handle, unsigned ticks) {
    int mode = kvReadReg(handle, kRegReadoutMode);
    if (mode < 0) return mode;
    int pause = static_cast<int>(std::min<unsigned>(ticks, kLinePauseMax));
    if (pause < kLinePauseMin) pause = kLinePauseMin;
    int result = static_cast<unsigned>(pause) != ticks ? 1 : 0;

    // At a constant frame rate the frame must still hold a full-sensor readout
    // with the new pause after the exposure; raise the frame time if it does not.
    if (mode & bitMask(1)) {
        int frame = read24(handle, kRegFrameTime);
        if (frame < 0) return frame;
        int exposure = read24(handle, kRegExposure);
        if (exposure < 0) return exposure;
        const camctl::CameraContext &ctx = *camctl::context(handle);
        int64_t delay = readoutTicks(pause, ctx.readoutDivider, ctx.sensorTaps, ctx.sensorWidth,
                                     ctx.sensorHeight);
        if (frame - exposure < delay) {
            int r = setFrameTicks(handle, exposure + delay);
            if (r < 0) return r;
            result = 3;
        }
    }
    int r = kvWriteReg(handle, kRegLinePause, pause);
    return r < 0 ? r : result;
}

}  // extern "C"
