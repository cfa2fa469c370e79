// The 16-bit word in which the EEPROM and the voltage registers keep a DAC
// setting: bit 13 set, the DAC channel in bits 10-12, the 10-bit code in bits 0-9.
#pragma once

#include <cstdint>

namespace camctl {

// Word for a 16-bit DAC value (its top 10 bits are the code) on `channel`.
constexpr uint16_t encodeStoredVoltage(unsigned channel, unsigned value16) {
    return static_cast<uint16_t>((1u << 13) | ((channel & 7u) << 10) | ((value16 & 0xFFFFu) >> 6));
}

// The 16-bit DAC value a stored word holds; its low 6 bits are zero.
constexpr int decodeStoredVoltage(unsigned word) { return static_cast<int>((word & 0x3FFu) << 6); }

}  // namespace camctl
