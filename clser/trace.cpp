#include "trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace clser {

void trace(const char *format, ...) {
    // Looked up on every call so that a debugging session can switch it on
    // without reloading the library.
    if (std::getenv("QSD640CU2_TRACE") == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

}  // namespace clser
