#include "camera_commands.h"

#include "log.h"

#include <cstdio>

namespace kvremote {

void reportError(int code, Shell &shell, const CamctlApi &api) {
    if (code == KV_ERR_UNKNOWN_PROPERTY) return;
    const char *text = api.getErrorString(code);
    logError(text != nullptr ? text : "");
    shell.setStatus(kStatusError);
}

void resetRoutine(KVCam &cam, Shell &shell) {
    shell.setStatus(kStatusResetting);
    shell.setBusy(true);
    cam.reset();
    shell.setBusy(false);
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
            std::string value = rc < 0 ? cam.errorText(rc) : formatValue(v);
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
