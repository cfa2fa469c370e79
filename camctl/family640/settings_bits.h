// Bits of the PIC's settings register 0x80 and the read-modify-write on it.
#pragma once

#include "context640.h"

namespace camctl {

constexpr int kSettingsMode = 0x80;   // mode bits below
constexpr int kSettingsTaps = 0x81;   // bit 1: two-tap 12-bit output

enum : unsigned {
    kModeFastClock = 1u << 1,   // pixel clock at full rate
    kModeExtSync = 1u << 3,     // frames start on the external sync input
    kModeAdc10 = 1u << 5,       // 10-bit ADC resolution / 10-bit output
    kModeLut8Low = 1u << 6,     // 8 bits taken from the low end
    kModeLut8High = 1u << 7,    // 8 bits taken from the high end
};

// Reads register 0x80, clears `clear`, sets `set` and writes it back: 0 or an error.
int updateSettingsMode(void *handle, unsigned clear, unsigned set);

}  // namespace camctl
