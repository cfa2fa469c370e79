// Debug trace of the serial library: silent unless QSD640CU2_TRACE is set in
// the environment, then written to stderr.
#pragma once

namespace clser {

void trace(const char *format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace clser
