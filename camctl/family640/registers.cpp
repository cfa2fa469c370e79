// Register access: sensor registers 0x00..0x7F through "G" and "P", the PIC's
// settings registers 0x80..0x83 through "S" and their cache shadows.
#include "command_text.h"
#include "pic_command.h"
#include "register_cache.h"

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
    pic::CommandText cmd('G');
    cmd.hex(pic::kSensorDevice, 3).hex(static_cast<unsigned>(reg), 2);
    int v = pic::query(ctx.port, cmd.c_str());
    if (v >= 0 && cacheable) storeSlot(ctx, reg, v, kSlotValid);
    return v;
}

int kvWriteReg(void *handle, int reg, int value) {
    using namespace camctl;
    if (reg < 0 || reg > kLastRegister) return KV_ERR_INVALID_VALUE;
    Context640 &ctx = ctx640(handle);
    pic::CommandText cmd(reg >= kSettingsBase ? 'S' : 'P');
    int slot = reg;
    if (reg >= kSettingsBase) {
        slot = reg - kShadowBase;
        storeSlot(ctx, slot, value, kSlotValid);
        cmd.hex(static_cast<unsigned>(reg - kSettingsBase) & 3, 2).hex(static_cast<unsigned>(value) & 0xFFFF, 2);
    } else {
        // The sensor may adjust what it was given: the next read asks it.
        if (!sharesShadowSlot(reg)) storeSlot(ctx, slot, value, kSlotUnknown);
        cmd.hex(pic::kSensorDevice, 3).hex(static_cast<unsigned>(reg), 2).hex(static_cast<unsigned>(value) & 0xFFFF, 4);
    }
    int r = pic::command(ctx.port, cmd.c_str());
    if (r < 0 && !sharesShadowSlot(reg)) forgetSlot(ctx, slot);
    return r;
}

}  // extern "C"
