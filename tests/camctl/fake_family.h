// A family stand-in for testing the shared frame: EEPROM and registers are plain
// arrays, and the property table is whatever the test installs.
#pragma once

#include "camctl.h"

#include <array>
#include <cstdint>

namespace fake {

extern std::array<uint8_t, 4096> eeprom;
extern int eepromSize;         // addresses at or above it fail with -988
extern std::array<int, 64> regs;  // a negative entry is returned as an error
extern const CameraProperty *table;
extern int eepromReads;

}  // namespace fake
