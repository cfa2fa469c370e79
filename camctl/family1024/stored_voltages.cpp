// Reference voltages: the power-on defaults in the EEPROM and the live values
// in the register pairs that mask bank 0 selects.
#include "context.h"
#include "property_handlers.h"
#include "stored_voltage.h"

namespace camctl {
namespace {

constexpr int kMaskBankSelect = 47;
constexpr unsigned kChannel5DefaultAddr = 21 + 4 * 5;  // DAC channel 5 default word
// A voltage is a 16-bit DAC value, as kvSetDAC takes it; a larger one (or a
// negative one) would lose its high bits in the stored word.
constexpr unsigned kDacValueMax = 0xFFFF;

int writeWord(void *handle, unsigned addr, uint16_t word) {
    int r = kvWriteEeprom(handle, addr, word & 0xFFu);
    if (r < 0) return r;
    return kvWriteEeprom(handle, addr + 1, (word >> 8) & 0xFFu);
}

}  // namespace

int configBase(void *handle) {
    // Without it the banks would land on the size code and the saved registers.
    int base = context(handle)->configBase;
    return base > 0 ? base : KV_ERR_HEADER_INVALID;
}

int readStoredVoltage(void *handle, unsigned addr, CameraValue *v) {
    int lo = kvReadEeprom(handle, addr);
    if (lo < 0) return lo;
    int hi = kvReadEeprom(handle, addr + 1);
    if (hi < 0) return hi;
    v->value.i = decodeStoredVoltage(static_cast<unsigned>(lo | (hi << 8)));
    return 0;
}

int writeStoredVoltage(void *handle, unsigned channel, const unsigned *addrs, int count, CameraValue *v) {
    if (v->value.u > kDacValueMax) return KV_ERR_INVALID_VALUE;
    uint16_t word = encodeStoredVoltage(channel, v->value.u);
    int r = kvEepromWriteEnable(handle, 1);
    if (r < 0) return r;
    for (int i = 0; i < count && r >= 0; ++i) r = writeWord(handle, addrs[i], word);
    // Writing is switched off again even after a failed store, so that a later
    // stray write cannot reach the EEPROM; the store's own error wins.
    int off = kvEepromWriteEnable(handle, 0);
    return r < 0 ? r : off;
}

int setOffsetLowVoltage(void *handle, CameraValue *v) {
    int base = configBase(handle);
    if (base < 0) return base;
    const unsigned addrs[] = {static_cast<unsigned>(base), kChannel5DefaultAddr};
    return writeStoredVoltage(handle, 5, addrs, 2, v);
}

int readRegisterVoltage(void *handle, int reg, CameraValue *v) {
    int r = kvWriteReg(handle, kMaskBankSelect, 0);
    if (r < 0) return r;
    int lo = kvReadReg(handle, reg);
    if (lo < 0) return lo;
    int hi = kvReadReg(handle, reg + 1);
    if (hi < 0) return hi;
    v->value.i = decodeStoredVoltage(static_cast<unsigned>(lo | (hi << 8)));
    return 0;
}

int writeRegisterVoltage(void *handle, int reg, unsigned channel, CameraValue *v) {
    if (v->value.u > kDacValueMax) return KV_ERR_INVALID_VALUE;
    uint16_t word = encodeStoredVoltage(channel, v->value.u);
    int r = kvWriteReg(handle, kMaskBankSelect, 0);
    if (r < 0) return r;
    r = kvWriteReg(handle, reg, word & 0xFF);
    if (r < 0) return r;
    return kvWriteReg(handle, reg + 1, word >> 8);
}

}  // namespace camctl
