// The configuration EEPROM: 128 words of 16 bits behind "E" and "W", offered as
// 256 bytes (even address = high byte of word address / 2, odd = low byte).
#include "command_text.h"
#include "pic_command.h"
#include "register_cache.h"

namespace camctl {

int readEepromWord(Context640 &ctx, int word) {
    int slot = kEepromSlotBase + word;
    // A non-negative cached value is returned without sending a command.
    if (int v = cachedValue(ctx, slot); v >= 0) return v;
    pic::CommandText cmd('E');
    cmd.hex(static_cast<unsigned>(word) & 0xFF, 2);
    int v = pic::query(ctx.port, cmd.c_str());
    // Only a successful reply is cached; errors leave the slot as it was.
    if (v >= 0) storeSlot(ctx, slot, v, kSlotValid);
    return v;
}

int writeEepromWord(Context640 &ctx, int word, int value) {
    if (word < 0 || word >= kEepromWords) return KV_ERR_INVALID_VALUE;
    int slot = kEepromSlotBase + word;
    // Marking the slot unknown before the command makes the next read ask the camera; on failure
    // the slot is forgotten.
    storeSlot(ctx, slot, value, kSlotUnknown);
    pic::CommandText cmd('W');
    cmd.hex(static_cast<unsigned>(word), 2).hex(static_cast<unsigned>(value) & 0xFFFF, 4);
    int r = pic::command(ctx.port, cmd.c_str());
    if (r < 0) forgetSlot(ctx, slot);
    return r;
}

}  // namespace camctl

extern "C" {

int kvReadEeprom(void *handle, unsigned addr) {
    using namespace camctl;
    // Byte addresses run from 0 to 2 * kEepromWords - 1; e.g. addr 5 is the low byte of word 2,
    // addr 4 its high byte.
    if (addr >= 2u * kEepromWords) return KV_ERR_INVALID_VALUE;
    int w = readEepromWord(ctx640(handle), static_cast<int>(addr >> 1));
    if (w < 0) return w;
    return (addr & 1) != 0 ? (w & 0xFF) : (w >> 8) & 0xFF;
}

int kvWriteEeprom(void *handle, unsigned addr, unsigned value) {
    using namespace camctl;
    if (addr >= 2u * kEepromWords) return KV_ERR_INVALID_VALUE;
    Context640 &ctx = ctx640(handle);
    int word = static_cast<int>(addr >> 1);
    // One byte is written as a whole word, so the other byte is read first, e.g. word 0x1234, odd
    // addr, value 0xAB → 0x12AB.
    int w = readEepromWord(ctx, word);
    if (w < 0) return w;
    unsigned b = value & 0xFF;
    int updated = (addr & 1) != 0 ? static_cast<int>((w & 0xFF00) | b) : static_cast<int>((w & 0x00FF) | b << 8);
    return writeEepromWord(ctx, word, updated);
}

// The 640 family has no EEPROM write lock.
int kvEepromWriteEnable(void *, int) { return 0; }
int kvSetEepromWEnable(void *) { return 0; }
int kvSetEepromWDisable(void *) { return 0; }

}  // extern "C"
