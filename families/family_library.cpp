/*
 * Loads each camera family's shared library with dlopen and fills a CamctlApi from its exported
 * symbols, with stub functions wherever a symbol cannot be reached. load tries libraryCandidates
 * in order and binds the required symbols. Each missing one gets a KV_ERR_SYMBOL stub and is named
 * in error. It then binds the optional ones and plugs family fallbacks into the gaps. When no
 * library loads, every entry answers KV_ERR_LOAD, except openCom, which still calls OpenCom.
 * familyLibrary loads both families on its first call and keeps the results for the life of the
 * process.
 */
#include "family_library.h"

#include "comio.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <type_traits>

namespace kvfamily {

namespace {

// Stands in for a function the table cannot reach: answers `Code`, a null
// pointer, or a text that says the library is missing.
template <int Code, typename Fn>
struct Failing;

template <int Code, typename R, typename... A>
struct Failing<Code, R (*)(A...)> {
    // The return depends on the result type: a message for const char *, null for other pointers,
    // and the code itself for int or float results such as getJiffy.
    static R call(A...) {
        if constexpr (std::is_same_v<R, const char *>)
            return Code == KV_ERR_LOAD ? "The camera library of this family could not be loaded"
                                       : "The camera library of this family lacks this function";
        else if constexpr (std::is_pointer_v<R>)
            return nullptr;
        else
            return static_cast<R>(Code);
    }
};

// Every field of the table with the exported name behind it. The 640 build
// lacks the four in KV_OPTIONAL; they get the fallbacks below.
#define KV_REQUIRED(X)                                                                                    \
    X(openCamera, kvOpenCamera) X(resetCamera, kvResetCamera) X(getJiffy, kvGetJiffy)                     \
    X(getProperty, kvGetProperty) X(setProperty, kvSetProperty) X(getFirstProperty, kvGetFirstProperty)   \
    X(getNextProperty, kvGetNextProperty) X(readWOI, kvReadWOI) X(setWOI, kvSetWOI)                       \
    X(readGain, kvReadGain) X(readCFR, kvReadCFR) X(readSkim, kvReadSkim) X(readBitMode, kvReadBitMode)   \
    X(setVurIza, kvSetVurIza) X(readEeprom, kvReadEeprom) X(writeEeprom, kvWriteEeprom)                   \
    X(eepromWriteEnable, kvEepromWriteEnable) X(calcReadoutDelay, kvCalcReadoutDelay)                     \
    X(getErrorString, kvGetErrorString) X(getVersion, kvGetVersion)                                       \
    X(getVersionMajorMinor, kvGetVersionMajorMinor) X(getCopyright, kvGetCopyright)                       \
    X(setFeedback, kvSetFeedback) X(initCom, kvInitCom) X(openCameraRaw, kvOpenCameraRaw)                 \
    X(closeCamera, kvCloseCamera) X(readReg, kvReadReg) X(writeReg, kvWriteReg) X(selectLUT, kvSelectLUT) \
    X(readExposureTime, kvReadExposureTime) X(readFrameTime, kvReadFrameTime)                             \
    X(setExposureTime, kvSetExposureTime) X(setFrameTime, kvSetFrameTime) X(setLinePause, kvSetLinePause) \
    X(readLinePause, kvReadLinePause) X(setFlag, kvSetFlag) X(readFlag, kvReadFlag) X(setSync, kvSetSync) \
    X(readSync, kvReadSync) X(setCFR, kvSetCFR) X(setFlipImage, kvSetFlipImage)                           \
    X(readFlipImage, kvReadFlipImage) X(setCLKSrc, kvSetCLKSrc) X(readCLKSrc, kvReadCLKSrc)               \
    X(setGain, kvSetGain) X(setLVDSClkInv, kvSetLVDSClkInv) X(readLVDSClkInv, kvReadLVDSClkInv)           \
    X(setROI, kvSetROI) X(readROI, kvReadROI) X(setDAC, kvSetDAC) X(readDACDefaults, kvReadDACDefaults)   \
    X(readVurIza, kvReadVurIza) X(setVurIza2, kvSetVurIza2) X(setVurIza2Ex, kvSetVurIza2Ex)               \
    X(readVurIza2, kvReadVurIza2) X(setSkim, kvSetSkim) X(setBitMode, kvSetBitMode)                       \
    X(setADCResolution, kvSetADCResolution) X(readADCResolution, kvReadADCResolution)                     \
    X(setLUT, kvSetLUT) X(saveConfig, kvSaveConfig) X(readLUT, kvReadLUT) X(writeLUT, kvWriteLUT)         \
    X(getPropertyList, getPropertyList)

#define KV_OPTIONAL(X)                                                                             \
    X(closeCom, kvCloseCom) X(readWindowMask, kvReadWindowMask) X(setWindowMask, kvSetWindowMask) \
    X(restoreDefault, kvRestoreDefault)

// A table whose every call fails with `Code`.
template <int Code>
kvremote::CamctlApi failingTable() {
    // Every field is set from the two lists except openCom, which load binds itself.
    kvremote::CamctlApi api;
#define KV_FAIL(field, symbol) api.field = Failing<Code, decltype(api.field)>::call;
    KV_REQUIRED(KV_FAIL)
    KV_OPTIONAL(KV_FAIL)
#undef KV_FAIL
    return api;
}

// Fallbacks for what the 640 build does not export.
template <Family F>
int closeThroughCloseCamera(void *handle) {
    // familyLibrary is reached only when the stub is called, not while load is still building the
    // table, so the call does not re-enter the static initialisation in familyLibrary.
    return familyLibrary(F).api.closeCamera(handle);
}
int noMaskRead(void *, int, int *, int *) { return KV_ERR_UNSUPPORTED; }
int noMaskWrite(void *, int, int, int) { return KV_NOT_SUPPORTED; }
int noRestore(void *) { return KV_NOT_SUPPORTED; }

template <Family F>
void fillOptional(kvremote::CamctlApi &api) {
    // Only null fields are filled, so optional symbols that dlsym found are kept.
    if (api.closeCom == nullptr) api.closeCom = closeThroughCloseCamera<F>;
    if (api.readWindowMask == nullptr) api.readWindowMask = noMaskRead;
    if (api.setWindowMask == nullptr) api.setWindowMask = noMaskWrite;
    if (api.restoreDefault == nullptr) api.restoreDefault = noRestore;
}

std::string programDirectory() {
    std::error_code ec;
    // If the link cannot be read, the empty result makes libraryCandidates skip the paths beside
    // the program.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

FamilyLibrary load(Family family) {
    FamilyLibrary lib;
    lib.family = family;
    // Starting from an all-failing table means every return below leaves a table whose entries can
    // all be called.
    lib.api = failingTable<KV_ERR_LOAD>();
    lib.api.openCom = OpenCom;
    std::string tried;
    void *dl = nullptr;
    for (const std::string &path : libraryCandidates(family)) {
        // A missing file is noted and skipped without dlopen. The first candidate that loads wins,
        // and later ones are not tried.
        if (access(path.c_str(), F_OK) != 0) {
            tried += "\n  " + path + ": not found";
            continue;
        }
        dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (dl != nullptr) {
            lib.path = path;
            break;
        }
        // Each failed candidate adds a line with the dlerror reason to tried, which then goes into
        // the error text.
        const char *why = dlerror();
        tried += "\n  " + path + ": " + (why != nullptr ? why : "cannot load");
    }
    if (dl == nullptr) {
        lib.error = std::string("the ") + familyName(family) + "-family camera library was not found:" + tried;
        return lib;
    }
    std::string missing;
    kvremote::CamctlApi api;
// A missing required symbol gets a KV_ERR_SYMBOL stub and is appended to missing, so the table
// stays callable while loaded stays false.
#define KV_BIND(field, symbol)                                                          \
    if (void *p = dlsym(dl, #symbol); p != nullptr)                                     \
        api.field = reinterpret_cast<decltype(api.field)>(p);                           \
    else                                                                                \
        api.field = Failing<KV_ERR_SYMBOL, decltype(api.field)>::call, missing += " " #symbol;
    KV_REQUIRED(KV_BIND)
#undef KV_BIND
#define KV_BIND_OPTIONAL(field, symbol) api.field = reinterpret_cast<decltype(api.field)>(dlsym(dl, #symbol));
    KV_OPTIONAL(KV_BIND_OPTIONAL)
#undef KV_BIND_OPTIONAL
    // The raw open takes a port opened by the serial layer itself.
    api.openCom = OpenCom;
    // The family is a template argument so that closeCom falls back to that family's own
    // closeCamera.
    if (family == Family::F640)
        fillOptional<Family::F640>(api);
    else
        fillOptional<Family::F1024>(api);
    lib.api = api;
    // A library that lacks symbols is still kept and its table used, but loaded stays false and
    // error names what is missing.
    if (!missing.empty()) {
        lib.error = lib.path + " lacks the functions" + missing;
        return lib;
    }
    lib.loaded = true;
    return lib;
}

}  // namespace

// A non-empty CAMCTL_LIBRARY_DIR replaces every other place. For 640 with /opt/x, it gives
// /opt/x/family640/libcamctl.so.0 and then /opt/x/libcamctl_qs640.so. Otherwise the order is lib/
// beside the program, then the install libdir beside it, then the build libdir, then the full
// install libdir.
std::vector<std::string> libraryCandidates(Family family) {
    const std::string n = familyName(family);
    const std::string inFolder = "family" + n + "/libcamctl.so.0";
    const std::string byName = "libcamctl_qs" + n + ".so";
    std::vector<std::string> paths;
    if (const char *dir = std::getenv("CAMCTL_LIBRARY_DIR"); dir != nullptr && *dir != '\0') {
        paths.push_back(std::string(dir) + "/" + inFolder);
        paths.push_back(std::string(dir) + "/" + byName);
        return paths;
    }
    if (std::string bin = programDirectory(); !bin.empty()) {
        auto beside = [&](const std::string &rest) {
            // lexically_normal folds the "..", turning /usr/bin/../lib into /usr/lib, without
            // touching the file system.
            return (std::filesystem::path(bin) / ".." / rest).lexically_normal().string();
        };
        paths.push_back(beside("lib/" + inFolder));
        paths.push_back(beside(KV_INSTALL_LIBDIR "/camctl/" + byName));
    }
    paths.push_back(KV_BUILD_LIBDIR "/" + inFolder);
    paths.push_back(KV_INSTALL_FULL_LIBDIR "/camctl/" + byName);
    return paths;
}

const FamilyLibrary &familyLibrary(Family family) {
    // Control passes both declarations on the first call, whichever family is asked for. C++ runs
    // each initialisation only once, even with callers on several threads.
    static const FamilyLibrary f1024 = load(Family::F1024);
    static const FamilyLibrary f640 = load(Family::F640);
    return family == Family::F640 ? f640 : f1024;
}

}  // namespace kvfamily
