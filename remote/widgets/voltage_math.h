// The arithmetic of a voltage control: a reference voltage edited as a 16-bit
// DAC word whose top 10 bits (bits 6..15) are the DAC value. Free of widgets.
#pragma once

#include <optional>
#include <string>

namespace kvremote {

inline constexpr long kVoltageCodeMin = 0;
inline constexpr long kVoltageCodeMax = 0xFFC0;  // DAC value 1023 shifted left by 6
inline constexpr float kDefaultVref = 1.25f;
inline constexpr long kCoarseStep = 0x200;       // 8 DAC steps
inline constexpr long kFineStep = 0x40;          // 1 DAC step

// Volts for a DAC word: DAC value 512 is exactly Vref, 0 is 0.0625 * Vref and
// 1023 about 1.936 * Vref.
double codeToVolts(long code, float vref);

// The DAC word for `volts`, truncated toward zero to a whole DAC value. The
// word may lie outside the DAC's range (clampCode brings it back); volts far
// outside any useful range give a word far outside too, never an overflow.
long voltsToCode(float volts, float vref);

long clampCode(long code, long minimum, long maximum);

// "%2.2f" of the volts, and "0x%04lx" of the word.
std::string formatVolts(double volts);
std::string formatCode(long code);

// The volts field: a finite floating-point number, blanks around it allowed.
std::optional<float> parseVolts(const std::string &text);
// The hex field: a whole number in C notation (decimal, or hexadecimal with
// "0x"), so the field's own "0x%04lx" form reads back. Out-of-range numbers
// saturate (the control clamps them).
std::optional<long> parseCode(const std::string &text);

}  // namespace kvremote
