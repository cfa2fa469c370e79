/*
 * Provides the shared library mutex, built on first use, and library error texts copied out while
 * holding it.
 */
#include "library_lock.h"

#include "camctl.h"

namespace kvcam {

std::mutex &libraryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string libraryErrorText(int code) {
    return libraryCall([code] {
        const char *text = kvGetErrorString(code);
        return std::string(text != nullptr ? text : "");
    });
}

}  // namespace kvcam
