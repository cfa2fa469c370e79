#include "fake_family.h"
#include "properties.h"

#include <cstddef>

namespace fake {

std::array<uint8_t, 4096> eeprom{};
int eepromSize = 2048;
std::array<int, 64> regs{};
const CameraProperty *table = nullptr;
int eepromReads = 0;

}  // namespace fake

namespace camctl {
CameraProperty *familyPropertyTable() { return const_cast<CameraProperty *>(fake::table); }
}  // namespace camctl

extern "C" int kvReadEeprom(void *, unsigned addr) {
    ++fake::eepromReads;
    if (addr >= static_cast<unsigned>(fake::eepromSize)) return KV_ERR_EEPROM_ADDRESS;
    return fake::eeprom[addr];
}

extern "C" int kvReadReg(void *, int reg) {
    if (reg < 0 || reg > 63) return KV_ERR_INVALID_VALUE;
    return fake::regs[static_cast<std::size_t>(reg)];
}

// The shared WOI property handlers call these; the frame tests do not use them.
extern "C" int kvReadWOI(void *, WOI *) { return KV_ERR_UNSUPPORTED; }
extern "C" int kvSetWOI(void *, const WOI *) { return KV_ERR_UNSUPPORTED; }
