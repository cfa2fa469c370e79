/*
 * Turns the timeout-scale text into a factor and stretches protocol waits by it.
 */
#include "reply_wait.h"

#include <cmath>
#include <cstdlib>

namespace camctl {

double parseTimeoutScale(const char *text) {
    if (text == nullptr || *text == '\0') return 1.0;
    char *end = nullptr;
    const double value = std::strtod(text, &end);
    while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
    // Trailing spaces or tabs are accepted, but any other leftover rejects the text: "2.5 " gives
    // 2.5, while "2x" gives 1.
    if (end == text || *end != '\0' || !std::isfinite(value) || value < 1.0) return 1.0;
    return value > kMaxTimeoutScale ? kMaxTimeoutScale : value;
}

double timeoutScaleFromEnvironment() { return parseTimeoutScale(std::getenv(kTimeoutScaleVariable)); }

int scaledWaitMs(int baseMs, double scale) {
    if (scale <= 1.0) return baseMs;
    // Rounded up: 333 ms at scale 1.5 is 499.5, which gives 500.
    return static_cast<int>(std::ceil(baseMs * scale));
}

}  // namespace camctl
