#include "voltage_math.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kvremote {

namespace {

// True when only blanks follow `end`.
bool onlyBlanks(const char *end) {
    while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end))) ++end;
    return *end == '\0';
}

}  // namespace

double codeToVolts(long code, float vref) {
    double dacValue = static_cast<double>(code >> 6);
    return ((dacValue - 512.0) * 1.875 * (1.0 / 1024.0) + 1.0) * static_cast<double>(vref);
}

long voltsToCode(float volts, float vref) {
    double steps = (static_cast<double>(volts) - vref) / (static_cast<double>(vref) * 1.875) * 1024.0;
    // Bounded before the conversion: a wild value (or a zero reference) must
    // not overflow the integer; anything this far out is clamped later anyway.
    if (!std::isfinite(steps)) steps = std::signbit(steps) ? -1e6 : 1e6;
    steps = std::clamp(steps, -1e6, 1e6);
    return (static_cast<long>(std::trunc(steps)) + 512) * 64;
}

long clampCode(long code, long minimum, long maximum) { return std::max(minimum, std::min(code, maximum)); }

std::string formatVolts(double volts) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%2.2f", volts);
    return buf;
}

std::string formatCode(long code) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%04lx", code);
    return buf;
}

std::optional<float> parseVolts(const std::string &text) {
    const char *s = text.c_str();
    char *end = nullptr;
    float v = std::strtof(s, &end);
    if (end == s || !onlyBlanks(end) || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long> parseCode(const std::string &text) {
    const char *s = text.c_str();
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 0);
    if (end == s || !onlyBlanks(end)) return std::nullopt;
    return v;  // on ERANGE strtol saturates at LONG_MIN/LONG_MAX
}

}  // namespace kvremote
