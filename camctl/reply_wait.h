// How long the protocols wait for a camera's reply. Each protocol keeps its own
// waits (a byte, a line, a block); a slow link (a loaded host, a serial line
// bridged over a network) can stretch them all by one factor, read from the
// environment variable CAMCTL_TIMEOUT_SCALE when a camera is opened.
#pragma once

namespace camctl {

// The environment variable that stretches the reply waits.
inline constexpr const char *kTimeoutScaleVariable = "CAMCTL_TIMEOUT_SCALE";

// The largest factor taken; a larger one is cut to it.
inline constexpr double kMaxTimeoutScale = 1000.0;

// The factor in CAMCTL_TIMEOUT_SCALE: a decimal number of at least 1 (at most
// kMaxTimeoutScale). 1, the protocols' own waits, when the variable is unset,
// empty, not a number or below 1.
double timeoutScaleFromEnvironment();

// The same rule for a text (null counts as unset).
double parseTimeoutScale(const char *text);

// baseMs stretched by scale, rounded up to whole milliseconds.
int scaledWaitMs(int baseMs, double scale);

}  // namespace camctl
