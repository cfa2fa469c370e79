// Register access: sensor registers 0x00..0x7F through "G" and "P", the PIC's
// settings registers 0x80..0x83 through "S" and their cache shadows.
#include "pic_command.h"
#include "register_cache.h"

#include <cstdio>

namespace camctl {
namespace {

constexpr int kLastRegister = 0x83;

// Sensor registers 0x40..0x43 share their slots with the settings shadows, so
// they always go to the camera.
bool sharesShadowSlot(int reg) { return reg >= kShadowBase && reg < kShadowBase + kSettingsCount; }

}  // namespace
}  // namespace camctl

extern "C" {

int kvReadReg(void *handle, int reg) {
    using namespace camctl;
    if (reg < 0 || reg > kLastRegister) return KV_ERR_INVALID_VALUE;
    Context640 &ctx = ctx640(handle);
    // Settings registers cannot be read back from the PIC: only the shadow answers.
    if (reg >= kSettingsBase) return cachedValue(ctx, reg - kShadowBase);
    bool cacheable = !sharesShadowSlot(reg);
    if (cacheable) {
        if (int v = cachedValue(ctx, reg); v >= 0) return v;
    }
    char cmd[32];
    std::snprintf(cmd, sizeof cmd, "G %03X %02X", pic::kSensorDevice, reg);
    int v = pic::query(ctx.port, cmd);
    if (v >= 0 && cacheable) storeSlot(ctx, reg, v, kSlotValid);
    return v;
}

int kvWriteReg(void *handle, int reg, int value) {
    using namespace camctl;
    if (reg < 0 || reg > kLastRegister) return KV_ERR_INVALID_VALUE;
    Context640 &ctx = ctx640(handle);
    char cmd[32];
    int slot = reg;
    if (reg >= kSettingsBase) {
        slot = reg - kShadowBase;
        storeSlot(ctx, slot, value, kSlotValid);
        std::snprintf(cmd, sizeof cmd, "S %02X %02X", (reg - kSettingsBase) & 3, value & 0xFFFF);
    } else {
        // The sensor may adjust what it was given: the next read asks it.
        if (!sharesShadowSlot(reg)) storeSlot(ctx, slot, value, kSlotUnknown);
        std::snprintf(cmd, sizeof cmd, "P %03X %02X %04X", pic::kSensorDevice, reg, value & 0xFFFF);
    }
    int r = pic::command(ctx.port, cmd);
    if (r < 0 && !sharesShadowSlot(reg)) forgetSlot(ctx, slot);
    return r;
}

}  // extern "C"
