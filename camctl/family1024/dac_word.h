// The two-byte DAC word: a 10-bit code taken from the top of a 16-bit value,
// and the channel that the second byte selects.
#pragma once

namespace camctl::f1024 {

constexpr unsigned kDacChannels = 8;
constexpr unsigned kVurIzaChannel = 4;
constexpr unsigned kDacValueMax = 0xFFFF;

struct DacWord {
    int low;   // code bits 0-7
    int high;  // 0x20 | channel << 2 | code bits 8-9
};

constexpr DacWord dacWord(unsigned channel, unsigned value) {
    unsigned code = (value >> 6) & 0x3FF;
    return {static_cast<int>(code & 0xFF), static_cast<int>(0x20 | (channel & 7) << 2 | (code >> 8 & 3))};
}

// The 16-bit value of a word read back, low 6 bits zero.
constexpr int dacValue(int low, int high) { return ((high & 3) << 8 | (low & 0xFF)) << 6; }

}  // namespace camctl::f1024
