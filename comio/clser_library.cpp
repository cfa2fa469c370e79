/*
 * Finds Camera Link serial libraries by scanning the search-path folders for files named
 * libclser*.so, loading each with dlopen and caching the result by full path under one mutex, so
 * repeated scans hand back the same ClserLibrary pointers. Folders are walked in search order, and
 * each folder's files are sorted, so the first library of each name wins. Files that are unusable
 * are cached as null and are not loaded again. findClserLibrary rescans and then picks a library
 * by name.
 */
#include "clser_library.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>

namespace comio {
namespace {

constexpr const char *kPrefix = "libclser";
constexpr const char *kSuffix = ".so";

// The file name must be strictly longer than the prefix plus the suffix, so "libclser.so", whose
// name would be empty, is rejected.
bool isLibraryFile(const std::string &file) {
    const std::string prefix = kPrefix, suffix = kSuffix;
    return file.size() > prefix.size() + suffix.size() && file.rfind(prefix, 0) == 0 &&
           file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string ownFolder() {
    Dl_info info{};
    // dladdr on an address inside this library gives the file it was loaded from. On failure the
    // result is empty, and clserSearchPath skips it.
    if (dladdr(reinterpret_cast<void *>(&clserSearchPath), &info) == 0 || info.dli_fname == nullptr) return {};
    std::string path = info.dli_fname;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

template <typename F>
bool lookUp(void *lib, const char *symbol, F &out) {
    out = reinterpret_cast<F>(dlsym(lib, symbol));
    return out != nullptr;
}

// Loads one library file; null (with a note) when it is unusable.
std::unique_ptr<ClserLibrary> load(const std::string &path, const std::string &name) {
    // RTLD_NOW resolves every symbol now, so a library with unresolved dependencies fails here
    // instead of at its first call.
    void *lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        const char *why = dlerror();
        trace("passing over " + path + ": " + (why != nullptr ? why : "it does not load"));
        return nullptr;
    }
    auto l = std::make_unique<ClserLibrary>();
    l->name = name;
    l->path = path;
    if (!lookUp(lib, "clSerialInit", l->init) || !lookUp(lib, "clSerialRead", l->read) ||
        !lookUp(lib, "clSerialWrite", l->write) || !lookUp(lib, "clSerialClose", l->close)) {
        trace("passing over " + path + ": it lacks one of clSerialInit, clSerialRead, clSerialWrite, clSerialClose");
        // On success the handle is never closed, since the function pointers stored in the
        // ClserLibrary point into it.
        dlclose(lib);
        return nullptr;
    }
    // The optional lookups ignore their results, so a missing function simply stays null.
    lookUp(lib, "clGetNumSerialPorts", l->numPorts);
    lookUp(lib, "clFlushPort", l->flush);
    lookUp(lib, "clGetNumBytesAvail", l->bytesAvailable);
    lookUp(lib, "clSetBaudRate", l->setBaudRate);
    return l;
}

struct Loaded {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<ClserLibrary>> byPath;  // null for an unusable file
};

Loaded &loaded() {
    static Loaded l;
    return l;
}

}  // namespace

void trace(const std::string &text) {
    if (std::getenv("COMIO_TRACE") != nullptr) std::fprintf(stderr, "comio: %s\n", text.c_str());
}

std::vector<std::string> clserSearchPath() {
    std::vector<std::string> folders;
    if (const char *env = std::getenv("CLSERIAL_PATH"); env != nullptr) {
        std::string list = env;
        size_t start = 0;
        // Empty pieces are skipped. For "a::b:" (size 5): start 0 gives "a", start 2 finds an
        // empty piece, start 3 gives "b", start 5 finds npos with an empty piece, and start 6 ends
        // the loop.
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            if (end > start) folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    if (std::string own = ownFolder(); !own.empty()) folders.push_back(own);
    return folders;
}

std::vector<const ClserLibrary *> clserLibraries() {
    std::vector<const ClserLibrary *> found;
    auto &state = loaded();
    // The lock is held over the whole scan, dlopen included, so concurrent callers run one after
    // another.
    std::lock_guard lock(state.mutex);
    for (const std::string &folder : clserSearchPath()) {
        DIR *dir = opendir(folder.c_str());
        if (dir == nullptr) continue;
        std::vector<std::string> files;
        while (dirent *e = readdir(dir))
            if (isLibraryFile(e->d_name)) files.emplace_back(e->d_name);
        closedir(dir);
        // readdir returns entries in no particular order; sorting makes the pick within each
        // folder repeatable.
        std::sort(files.begin(), files.end());
        for (const std::string &file : files) {
            // The name is the text between the prefix and the suffix: "libclserabc.so" gives
            // "abc".
            std::string name = file.substr(std::string(kPrefix).size(),
                                           file.size() - std::string(kPrefix).size() - std::string(kSuffix).size());
            // Only usable libraries are in `found`, so an unusable file does not block a later
            // file with the same name.
            bool taken = std::any_of(found.begin(), found.end(), [&](const ClserLibrary *l) { return l->name == name; });
            if (taken) continue;
            std::string path = folder + "/" + file;
            auto it = state.byPath.find(path);
            // The load result is cached even when it is null, so a file is tried only once per
            // process.
            if (it == state.byPath.end()) it = state.byPath.emplace(path, load(path, name)).first;
            if (it->second) found.push_back(it->second.get());
        }
    }
    return found;
}

const ClserLibrary *findClserLibrary(const std::string &name) {
    // Each lookup does a full rescan of the search path.
    for (const ClserLibrary *l : clserLibraries())
        if (l->name == name) return l;
    return nullptr;
}

}  // namespace comio
