// The per-camera register cache: one 16-bit value and one state per slot.
#pragma once

#include "context640.h"

namespace camctl {

constexpr int kSettingsBase = 0x80;      // settings registers 0x80..0x83
constexpr int kShadowBase = 0x40;        // slot of settings register 0x80
constexpr int kSettingsCount = 4;
constexpr int kEepromSlotBase = 0x80;    // slot of EEPROM word 0
constexpr int kEepromWords = 0x80;

// Allocates the cache with every slot unknown and the settings shadows not
// cacheable. False when memory ran out.
bool createCache(Context640 &ctx);

// Forgets every slot, then loads the settings shadows from EEPROM words
// 0x40..0x43, reading a word once more when its first read fails. 0, or the
// error of a word that could not be read (its shadow stays unknown).
int refreshCache(Context640 &ctx);

// A valid slot's value, or -1.
int cachedValue(const Context640 &ctx, int slot);

// Stores a value with the given state; ignored while the slot is not cacheable.
void storeSlot(Context640 &ctx, int slot, int value, uint8_t state);

// Marks a slot unknown unless it is not cacheable.
void forgetSlot(Context640 &ctx, int slot);

// EEPROM words through the cache: the word, or an error; 0 or an error.
int readEepromWord(Context640 &ctx, int word);
int writeEepromWord(Context640 &ctx, int word, int value);

}  // namespace camctl
