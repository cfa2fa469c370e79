/*
 * Wraps one camera handle from a camctl function table, with the flags, window copy and
 * window-mask cache that callers read back. open, openRaw and reopen get the handle, adopt wraps
 * it, and identify rebuilds the flags, the jiffy value and an empty mask cache from the camera's
 * properties. Mask reads are answered from the cache after the first good read, and reset empties
 * it. The timing conversions add the library's readout delay to a time in milliseconds, or take it
 * away.
 */
#include "kvcam.h"

#include "eeprom_transfer.h"

#include <cstdio>
#include <new>

namespace kvremote {

std::string formatValue(const CameraValue &v) {
    char buf[64];
    switch (v.type) {
    case CV_FLOAT:
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v.value.f));
        return buf;
    case CV_STRING:
        return v.value.s != nullptr ? v.value.s : "";
    case CV_ARRAY: {
        std::string out;
        for (int i = 0; v.value.a != nullptr && i < v.count; ++i) {
            if (i > 0) out += ' ';
            out += std::to_string(v.value.a[i]);
        }
        return out;
    }
    case CV_UINT32:
        return std::to_string(v.value.u);
    case 0:
        return "";
    default:
        return std::to_string(v.value.i);
    }
}

KVCam::KVCam(void *handle, const CamctlApi &api, kvfamily::Family family)
    : handle_(handle), api_(api), family_(family) {}

// A negative open code means there is no handle to wrap. A zero or positive code (a warning) still
// yields a camera, which identify then reads with that same code.
std::unique_ptr<KVCam> KVCam::open(const std::string &port, int &code, const CamctlApi &api,
                                   kvfamily::Family family) {
    void *handle = nullptr;
    code = api.openCamera(port.c_str(), &handle);
    if (code < 0) return nullptr;
    auto cam = adopt(handle, port, code, api, family);
    if (cam) cam->identify(code);
    return cam;
}

std::unique_ptr<KVCam> KVCam::adopt(void *handle, const std::string &port, int &code, const CamctlApi &api,
                                    kvfamily::Family family) {
    std::unique_ptr<KVCam> cam(new (std::nothrow) KVCam(handle, api, family));
    if (!cam) {
        // Without a camera object nobody would close the port.
        api.closeCom(handle);
        code = kCamErrNotCreated;
        return nullptr;
    }
    cam->port_ = port;
    return cam;
}

// Both table entries are optional, and without either one the raw path is unsupported. A negative
// port number becomes KV_ERR_PORT, and a null raw handle becomes KV_ERR_NO_MEMORY.
void *KVCam::rawHandle(const std::string &port, int &code, const CamctlApi &api) {
    if (api.openCom == nullptr || api.openCameraRaw == nullptr) {
        code = KV_ERR_UNSUPPORTED;
        return nullptr;
    }
    int com = api.openCom(port.c_str());
    if (com < 0) {
        code = KV_ERR_PORT;
        return nullptr;
    }
    void *handle = api.openCameraRaw(com);
    code = handle != nullptr ? 0 : KV_ERR_NO_MEMORY;
    return handle;
}

std::unique_ptr<KVCam> KVCam::openRaw(const std::string &port, int &code, const CamctlApi &api,
                                      kvfamily::Family family) {
    void *handle = rawHandle(port, code, api);
    if (handle == nullptr) return nullptr;
    auto cam = adopt(handle, port, code, api, family);
    if (cam) cam->flags_ = kCamRaw;
    return cam;
}

void KVCam::identify(int code) {
    // Only the dialog bookkeeping survives a reopen; the rest is the camera's.
    flags_ &= kCamDialogOpen | kCamLutEditorOpen;
    jiffy_ = api_.getJiffy(handle_);
    masks_.clear();
    maskCount_ = 0;
    // Each cache entry starts at -1, meaning not read yet. When the property is missing or not
    // positive, the cache stays empty and the mask calls answer KV_ERR_UNSUPPORTED.
    if (auto n = intProperty("NumberOfWOIMasks"); n && *n > 0) {
        maskCount_ = *n;
        masks_.assign(static_cast<size_t>(*n), MaskPair{});
    }
    // Only a clean open (code 0) marks the camera configurable and can add calibration. An open
    // with a warning leaves both off.
    if (code == 0) {
        flags_ |= kCamConfigurable;
        if (present(getProperty("IVoltageSkim"))) flags_ |= kCamCalibration;
    }
    if (auto luts = intProperty("NumberOfLUTs"); luts && *luts != 0) flags_ |= kCamHasLuts;
}

// The old port is closed first so the same port can be opened again. If the full open fails, the
// camera falls back to a raw handle. It keeps only its dialog bits plus kCamRaw, drops the mask
// cache and returns the full open's negative code. A failed raw open leaves the handle null.
int KVCam::reopen() {
    if (handle_ != nullptr) closePort();
    handle_ = nullptr;
    int code = api_.openCamera(port_.c_str(), &handle_);
    if (code >= 0) {
        identify(code);
        return code;
    }
    handle_ = nullptr;
    int rawCode = 0;
    handle_ = rawHandle(port_, rawCode, api_);
    flags_ = (flags_ & (kCamDialogOpen | kCamLutEditorOpen)) | kCamRaw;
    masks_.clear();
    maskCount_ = 0;
    return code;
}

CameraValue KVCam::getProperty(const char *name) {
    CameraValue v{};
    lastResult_ = api_.getProperty(handle_, name, &v);
    // A negative code yields a zeroed value, so present() is false. A positive code still counts
    // as found.
    if (lastResult_ < 0) return CameraValue{};
    return v;
}

std::optional<int> KVCam::intProperty(const char *name) {
    CameraValue v = getProperty(name);
    if (!present(v)) return std::nullopt;
    // Floats are truncated toward zero (2.9 gives 2). Strings and arrays have no integer value.
    if (v.type == CV_FLOAT) return static_cast<int>(v.value.f);
    if (v.type == CV_STRING || v.type == CV_ARRAY) return std::nullopt;
    return v.value.i;
}

int KVCam::setProperty(const char *name, CameraValue value) {
    lastResult_ = api_.setProperty(handle_, name, &value);
    return lastResult_;
}

int KVCam::setIntProperty(const char *name, int value) {
    CameraValue v{};
    v.value.i = value;
    v.type = CV_OWN;
    v.count = 1;
    return setProperty(name, v);
}

int KVCam::readWOI() {
    lastResult_ = api_.readWOI(handle_, &woi_);
    return lastResult_;
}

int KVCam::setWOI(int x, int y, int width, int height) {
    // woi_ is replaced before the call, so after a failed set woi() shows the requested window
    // until the next readWOI.
    woi_ = WOI{x, y, width, height};
    lastResult_ = api_.setWOI(handle_, &woi_);
    return lastResult_;
}

int KVCam::readWindowMask(int index, int &first, int &second) {
    if (masks_.empty()) return KV_ERR_UNSUPPORTED;
    if (index < 0 || static_cast<size_t>(index) >= masks_.size()) return KV_ERR_INVALID_VALUE;
    MaskPair &m = masks_[static_cast<size_t>(index)];
    // A non-negative first value marks an entry that was read or set before. Only a successful
    // camera read fills an entry, so a failed read is tried again next time.
    if (m.first >= 0) {
        first = m.first;
        second = m.second;
        std::printf("cached: %d, %d\n", first, second);
        return 0;
    }
    int rc = api_.readWindowMask(handle_, index, &first, &second);
    if (rc >= 0) m = MaskPair{first, second};
    return rc;
}

int KVCam::setWindowMask(int index, int first, int second) {
    if (masks_.empty()) return KV_ERR_UNSUPPORTED;
    if (index < 0 || static_cast<size_t>(index) >= masks_.size()) return KV_ERR_INVALID_VALUE;
    masks_[static_cast<size_t>(index)] = MaskPair{first, second};
    return api_.setWindowMask(handle_, index, first, second);
}

void KVCam::forgetMasks() {
    // Entries go back to -1 but the cache keeps its size. The next reads ask the camera again, and
    // hasMaskCache stays true.
    for (auto &m : masks_) m = MaskPair{};
}

// A characteristic the camera's family lacks is answered as its library's
// stub would answer, without calling it.
int KVCam::readCharacteristic(int kind) {
    switch (kind) {
    case 0: return serves(Feature::HighGain) ? api_.readGain(handle_) : KV_ERR_UNSUPPORTED;
    case 1: return serves(Feature::ConstantFrameRate) ? api_.readCFR(handle_) : KV_ERR_UNSUPPORTED;
    case 2: return serves(Feature::Skim) ? api_.readSkim(handle_) : KV_ERR_UNSUPPORTED;
    case 3: return api_.readBitMode(handle_);
    default: return KV_ERR_UNKNOWN_CASE;
    }
}

int KVCam::setVurIza(int value) {
    return serves(Feature::VurIza) ? api_.setVurIza(handle_, value) : KV_NOT_SUPPORTED;
}

int KVCam::eepromSize() {
    int code = api_.readEeprom(handle_, 0);
    if (code < 0) return code;
    return kvhex::eepromSizeFromCode(code);
}

int KVCam::effectiveLineCount() {
    int rc = readWOI();
    if (rc < 0) return rc;
    int lines = woi_.height;
    // ParameterRules::load sets kCamHasMasks when the camera has "MROI". Masks are switched off
    // while their pairs are read and set back to 1 afterwards. Example: height 100 and one pair
    // (30, 10) give 120 lines, and LineHopping 2 then gives 60 by integer division.
    if (hasFlag(kCamHasMasks)) {
        auto mroi = intProperty("MROI");
        if (mroi && *mroi != 0) {
            setIntProperty("MROI", 0);
            for (int i = 0; i < maskCount_; ++i) {
                int first = 0, second = 0;
                rc = readWindowMask(i, first, second);
                if (rc < 0) {
                    // Masks go back on even so: the camera keeps its configuration.
                    setIntProperty("MROI", 1);
                    lastResult_ = rc;
                    return rc;
                }
                lines += first - second;
            }
            setIntProperty("MROI", 1);
        }
    }
    if (auto hop = intProperty("LineHopping"); hop && *hop != 0) lines /= *hop;
    return lines;
}

// The library's readout delay is in seconds; the dialogs work in milliseconds.
// A negative delay is a library code and is passed on as it is.
float KVCam::frameTimeFromExposure(float exposureMs) {
    // Example: a 5 ms exposure and a delay of 0.002 s give 7 ms.
    int lines = effectiveLineCount();
    if (lines < 0) return static_cast<float>(lines);
    float delay = api_.calcReadoutDelay(handle_, woi_.width, lines);
    if (delay < 0) return delay;
    return exposureMs + delay * 1000.0f;
}

float KVCam::exposureFromFrameTime(float frameMs) {
    int rc = readWOI();
    if (rc < 0) return static_cast<float>(rc);
    float delay = api_.calcReadoutDelay(handle_, woi_.width, woi_.height);
    if (delay < 0) return delay;
    return frameMs - delay * 1000.0f;
}

int KVCam::reset() {
    // The flag is set before the call and stays set whatever the library answers. Once it is set,
    // openWithChecks asks no reset question.
    flags_ |= kCamWasReset;
    forgetMasks();
    return api_.resetCamera(handle_);
}

std::string KVCam::errorText(int code) const {
    const char *s = api_.getErrorString(code);
    return s != nullptr ? s : "";
}

int KVCam::closePort() { return handle_ != nullptr ? api_.closeCom(handle_) : 0; }

}  // namespace kvremote
