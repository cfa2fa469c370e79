#include "camera_commands.h"

#include "log.h"

#include <cstdio>

namespace kvremote {

namespace {

bool endsWith(const std::string &s, const std::string &suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string infoValue(const std::string &name, const CameraValue &v) {
    char buf[32];
    if (v.type == CV_FLAGS) {
        std::snprintf(buf, sizeof buf, "0x%02X", v.value.u & 0xFFu);
        return buf;
    }
    const bool integer = v.type == CV_SMALL || v.type == CV_INT16 || v.type == CV_INT24 || v.type == CV_UINT32;
    if (integer && endsWith(name, "Flags")) {
        std::snprintf(buf, sizeof buf, v.type == CV_UINT32 ? "0x%08X" : "0x%X", v.value.u);
        return buf;
    }
    return formatValue(v);
}

void reportError(int code, Shell &shell, const CamctlApi &api) {
    if (code == KV_ERR_UNKNOWN_PROPERTY) return;
    const char *text = api.getErrorString(code);
    logError(text != nullptr ? text : "");
    shell.setStatus(kStatusError);
}

void resetRoutine(KVCam &cam, Shell &shell) {
    shell.setStatus(kStatusResetting);
    shell.setBusy(true);
    const int rc = cam.reset();
    shell.setBusy(false);
    // A reset that failed leaves the camera in an unknown state: say so
    // instead of "Status OK".
    if (rc < 0) {
        logError("Camera reset failed: " + cam.errorText(rc));
        shell.setStatus(kStatusError);
        return;
    }
    logStatus("Camera reset.");
    shell.setStatus(kStatusOk);
}

std::string infoListing(KVCam &cam) {
    std::string out;
    const CamctlApi &api = cam.api();
    const char *name = nullptr;
    const char *previous = nullptr;
    CameraValue v{};
    // Walks the library's property iterator (one per thread) until it reports
    // the end (0, or no name). A row whose value cannot be fetched is listed with the error
    // text; after a failed first row the iterator still stands on that row, so
    // the same row delivered twice in a row is listed once. The step limit
    // guards against an iterator that never ends.
    int rc = api.getFirstProperty(cam.handle(), &name, &v);
    for (int steps = 0; rc != 0 && name != nullptr && steps < 4096; ++steps) {
        if (name != previous) {
            std::string value = rc < 0 ? cam.errorText(rc) : infoValue(name, v);
            char line[512];
            std::snprintf(line, sizeof line, "%24s : %s\n", name, value.c_str());
            out += line;
        }
        previous = name;
        name = nullptr;
        v = CameraValue{};
        rc = api.getNextProperty(cam.handle(), &name, &v);
    }
    return out;
}

}  // namespace kvremote
