// Restarting the microcontroller: "R", its register report, then the clock,
// cache and blanking values of the restarted camera.
#include "pic_command.h"
#include "pic_line.h"
#include "pixel_clock.h"
#include "register_cache.h"

#include <cstdio>

namespace {
constexpr int kPicRegisters = 128;
}  // namespace

extern "C" int kvResetCamera(void *handle) {
    using namespace camctl;
    Context640 &ctx = ctx640(handle);
    char echo[64];
    int r = pic::send(ctx.port, "R", echo);
    if (r < 0) return r;
    if (r > 0) return KV_ERR_RETURN_CODE;
    // The PIC reports each register it loads as "register:value", at most one
    // line for each of its 128 registers; a longer report is not the PIC's.
    for (int lines = 0;; ++lines) {
        char line[20];
        if (r = pic::readLine(ctx.port, line, sizeof line); r < 0) return r;
        unsigned reg = 0, value = 0;
        if (std::sscanf(line, "%x:%x", &reg, &value) != 2) break;
        if (lines == kPicRegisters) return KV_ERR_COMM;
    }
    if (r = pic::drain(ctx.port); r < 0) return r;
    if (r = refreshCache(ctx); r < 0) return r;
    // A header without a clock keeps the previous pixel period.
    setPixelPeriod(ctx, pixelClock(ctx));
    // The window registers were reloaded from the EEPROM as well; the readout
    // time follows the window the camera now has.
    WOI w{};
    if (r = kvReadWOI(handle, &w); r < 0) return r;
    ctx.windowHeight = w.height;
    if (r = readBlanking(ctx); r < 0) return r;
    pic::sync(ctx.port);
    return 0;
}
