// Frame sync: free running (register 7 = 5, or 4 when the readout outlasts the
// exposure) or external (register 7 = 6, settings bit 3).
#include "exposure.h"
#include "settings_bits.h"

namespace camctl {
namespace {

constexpr int kSyncRegister = 7;
constexpr int kSequential = 4;
constexpr int kOverlapped = 5;
constexpr int kExternal = 6;

}  // namespace
}  // namespace camctl

extern "C" {

int kvSetSync(void *handle, unsigned value) {
    using namespace camctl;
    int mode = kvReadReg(handle, kSettingsMode);
    if (mode < 0) return mode;
    auto m = static_cast<unsigned>(mode);
    if (value == 1) {
        if (int r = kvWriteReg(handle, kSyncRegister, kExternal); r < 0) return r;
        return kvWriteReg(handle, kSettingsMode, static_cast<int>(m | kModeExtSync));
    }
    if (value == 0) {
        float delay = readoutDelay(ctx640(handle));
        if (delay < 0.0f) return static_cast<int>(delay);
        if (int r = kvWriteReg(handle, kSyncRegister, delay > 0.0f ? kSequential : kOverlapped); r < 0) return r;
        return kvWriteReg(handle, kSettingsMode, static_cast<int>(m & ~kModeExtSync));
    }
    return 0;
}

// Both free-running variants read as 0: kvSetSync(h, 0) writes either.
int kvReadSync(void *handle) {
    using namespace camctl;
    int mode = kvReadReg(handle, kSyncRegister);
    if (mode < 0) return mode;
    if (mode == kOverlapped || mode == kSequential) return 0;
    if (mode == kExternal) return 1;
    return KV_ERR_UNKNOWN_CASE;
}

}  // extern "C"
