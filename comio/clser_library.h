// Camera Link serial libraries (libclser*.so) found on the search path: loaded
// once with dlopen, their functions looked up by their standard names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace comio {

// Result codes of the Camera Link serial functions that comio tells apart.
inline constexpr int32_t kClNoError = 0;
inline constexpr int32_t kClPortInUse = -10003;
inline constexpr int32_t kClTimeout = -10004;

struct ClserLibrary {
    std::string name;  // "qsd640cu2" for libclserqsd640cu2.so
    std::string path;
    int32_t (*init)(uint32_t index, void **ref) = nullptr;
    int32_t (*read)(void *ref, char *buf, uint32_t *size, uint32_t timeoutMs) = nullptr;
    int32_t (*write)(void *ref, char *buf, uint32_t *size, uint32_t timeoutMs) = nullptr;
    void (*close)(void *ref) = nullptr;
    // Optional functions; null when the library lacks them.
    int32_t (*numPorts)(uint32_t *count) = nullptr;
    int32_t (*flush)(void *ref) = nullptr;
    int32_t (*bytesAvailable)(void *ref, uint32_t *count) = nullptr;
    int32_t (*setBaudRate)(void *ref, uint32_t baud) = nullptr;
};

// The folders searched, in order: those of CLSERIAL_PATH (colon-separated), then
// the folder this library was loaded from, where our own Camera Link serial
// library is installed beside it.
std::vector<std::string> clserSearchPath();

// Every usable library on the search path, the first of each name. A library that
// does not load or lacks one of the four serial functions is passed over (with a
// note on standard error when COMIO_TRACE is set). Loaded libraries stay loaded.
std::vector<const ClserLibrary *> clserLibraries();

// The library of that name, or null.
const ClserLibrary *findClserLibrary(const std::string &name);

// A note on standard error when COMIO_TRACE is set.
void trace(const std::string &text);

}  // namespace comio
