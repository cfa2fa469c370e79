/*
 * Keeps per-camera register values. createCache marks the settings shadows (slots 0x40..0x43) not
 * cacheable, so until refreshCache runs, stores to them are dropped and reads of settings
 * registers give -1. refreshCache makes every slot unknown and loads the shadows from EEPROM.
 * Readers treat -1 from cachedValue as a miss.
 */
#include "register_cache.h"

#include <new>

namespace camctl {

bool createCache(Context640 &ctx) {
    ctx.cache.reset(new (std::nothrow) RegisterCache);
    if (!ctx.cache) return false;
    ctx.cache->state.fill(kSlotUnknown);
    for (int i = 0; i < kSettingsCount; ++i) ctx.cache->state[static_cast<size_t>(kShadowBase + i)] = kSlotNoCache;
    return true;
}

int refreshCache(Context640 &ctx) {
    // Filling first also makes readEepromWord go to the camera instead of answering from old
    // EEPROM slots.
    ctx.cache->state.fill(kSlotUnknown);
    for (int i = 0; i < kSettingsCount; ++i) {
        // The settings registers cannot be read back from the PIC: a shadow
        // missed here would stay unknown for as long as the handle lives.
        int v = readEepromWord(ctx, kShadowBase + i);
        if (v < 0) v = readEepromWord(ctx, kShadowBase + i);
        if (v < 0) return v;
        storeSlot(ctx, kShadowBase + i, v, kSlotValid);
    }
    return 0;
}

int cachedValue(const Context640 &ctx, int slot) {
    auto s = static_cast<size_t>(slot);
    return ctx.cache->state[s] == kSlotValid ? ctx.cache->value[s] : -1;
}

void storeSlot(Context640 &ctx, int slot, int value, uint8_t state) {
    auto s = static_cast<size_t>(slot);
    if (ctx.cache->state[s] == kSlotNoCache) return;
    ctx.cache->value[s] = static_cast<uint16_t>(value & 0xFFFF);
    ctx.cache->state[s] = state;
}

void forgetSlot(Context640 &ctx, int slot) {
    auto s = static_cast<size_t>(slot);
    if (ctx.cache->state[s] != kSlotNoCache) ctx.cache->state[s] = kSlotUnknown;
}

}  // namespace camctl
