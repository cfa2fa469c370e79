// KVCam: one camera opened through camctl, with the flags, window copy and
// window-mask cache that the dialogs rely on. Free of widgets.
#pragma once

#include "camctl_api.h"
#include "family_features.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvremote {

// Camera flags.
enum : uint32_t {
    kCamConfigurable = 0x1,   // opened without any library warning
    kCamDialogOpen = 0x2,     // a parameter dialog for this camera is open
    kCamLutEditorOpen = 0x4,  // the LUT editor is open for this camera
    kCamCalibration = 0x40,   // "IVoltageSkim" exists
    kCamHasLuts = 0x80,       // "NumberOfLUTs" non-zero
    kCamHasMasks = 0x100,     // "MROI" exists
    kCamWasReset = 0x800,     // reset since it was opened
    kCamRaw = 0x1000,         // opened on the port alone, for EEPROM repair
};

// Characteristic kinds for readCharacteristic().
enum class Characteristic { Gain = 0, CFR = 1, Skim = 2, BitMode = 3 };

// Wrapper's own codes.
inline constexpr int kCamErrNotCreated = -2;

// True when a property lookup found a value (a failed lookup has type 0).
inline bool present(const CameraValue &v) { return v.type != 0; }

// The property value as text: numbers in decimal, floats with %g, arrays as
// blank-separated elements, strings as they are.
std::string formatValue(const CameraValue &v);

class KVCam {
public:
    // Opens the camera on `port` through `api`, the table of the library of
    // `family`. `code` receives the library's open code (or -2). Null when the
    // library refused the open (code < 0).
    static std::unique_ptr<KVCam> open(const std::string &port, int &code, const CamctlApi &api,
                                       kvfamily::Family family = kvfamily::Family::F1024);
    // Opens the port alone, without reading the camera's header, so that an
    // EEPROM that no longer lets the camera open can be dumped and programmed.
    // The camera has only register and EEPROM access (flag kCamRaw). `code`
    // receives 0 or the negative code of the port open.
    static std::unique_ptr<KVCam> openRaw(const std::string &port, int &code, const CamctlApi &api,
                                          kvfamily::Family family = kvfamily::Family::F1024);
    ~KVCam() = default;
    KVCam(const KVCam &) = delete;
    KVCam &operator=(const KVCam &) = delete;

    void *handle() const { return handle_; }
    uint32_t flags() const { return flags_; }
    void setFlags(uint32_t bits) { flags_ |= bits; }
    void clearFlags(uint32_t bits) { flags_ &= ~bits; }
    bool hasFlag(uint32_t bit) const { return (flags_ & bit) != 0; }
    float jiffy() const { return jiffy_; }
    const WOI &woi() const { return woi_; }
    int maskCount() const { return maskCount_; }
    bool hasMaskCache() const { return !masks_.empty(); }
    const std::string &modelName() const { return modelName_; }
    void setModelName(std::string name) { modelName_ = std::move(name); }
    int lastResult() const { return lastResult_; }
    const CamctlApi &api() const { return api_; }
    kvfamily::Family family() const { return family_; }
    // True when the camera's family serves `feature` (family_features.h).
    bool serves(Feature feature) const { return familyServes(family_, feature); }

    // The property's value; type 0 when the lookup failed (code in lastResult()).
    CameraValue getProperty(const char *name);
    // Integer value of a property, if present.
    std::optional<int> intProperty(const char *name);
    int setProperty(const char *name, CameraValue value);
    int setIntProperty(const char *name, int value);

    int readWOI();
    int setWOI(int x, int y, int width, int height);

    // Through the mask cache; -860 when the camera has no mask cache.
    int readWindowMask(int index, int &first, int &second);
    int setWindowMask(int index, int first, int second);
    // Empties the mask cache (before a reset the camera forgets its masks).
    void forgetMasks();

    int readCharacteristic(int kind);
    int setVurIza(int value);

    // EEPROM size in bytes from the size code at address 0, or a negative code.
    int eepromSize();

    // Lines the sensor actually reads: window height, plus the mask spans when
    // masks are on, divided by the line-hopping factor.
    int effectiveLineCount();
    // Milliseconds.
    float frameTimeFromExposure(float exposureMs);
    float exposureFromFrameTime(float frameMs);

    // Marks the camera reset, forgets its masks and resets it; the library code.
    int reset();

    std::string errorText(int code) const;
    int closePort();

    // Closes the camera and opens it again on the same port, so that its
    // header values, flags and caches are those of the EEPROM it has now.
    // When the full open fails the port is opened raw instead (flag kCamRaw),
    // so the EEPROM stays within reach. The open code of the full open.
    int reopen();
    const std::string &port() const { return port_; }

private:
    KVCam(void *handle, const CamctlApi &api, kvfamily::Family family);
    // A camera object for an opened handle on `port`; closes the handle and
    // sets `code` to kCamErrNotCreated when the object cannot be made.
    static std::unique_ptr<KVCam> adopt(void *handle, const std::string &port, int &code, const CamctlApi &api,
                                        kvfamily::Family family);
    // Reads what the camera object keeps of a camera just opened with `code`.
    void identify(int code);
    // The raw handle for `port`, or null with `code` set.
    static void *rawHandle(const std::string &port, int &code, const CamctlApi &api);

    struct MaskPair {
        int first = -1;
        int second = -1;
    };

    void *handle_;
    std::string port_;
    uint32_t flags_ = 0;
    float jiffy_ = 0;
    WOI woi_{};
    std::vector<MaskPair> masks_;
    int maskCount_ = 0;
    std::string modelName_;
    int lastResult_ = 0;
    const CamctlApi &api_;
    kvfamily::Family family_;
};

}  // namespace kvremote
