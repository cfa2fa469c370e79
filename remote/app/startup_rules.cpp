/*
 * Start-up rules that need no widgets: the window title, the refusal texts for an unfit or missing
 * camera library, the limits on stored geometry and the about box's version text. Texts with
 * numbers are built with snprintf into fixed buffers.
 */
#include "startup_rules.h"

#include <algorithm>
#include <cstdio>

namespace kvremote {

std::string mainTitle() {
    char buf[64];
    std::snprintf(buf, sizeof buf, "KVRemote v%d.%d%s", kVersionMajor, kVersionMinor, kVersionSuffix);
    return buf;
}

std::optional<std::string> libraryVersionRefusal(int major, int minor) {
    // Any major version other than 0 is refused. With major 0, a minor below the program's own
    // (for example 64 against 65) gets the old-version text.
    if (major != 0) return std::string("This DLL version is not supported\nPlease reinstall the KVRemote software");
    if (minor < kVersionMinor) {
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      "You are using an old version of the CAMCTL\nPlease make sure you have no other versions\n"
                      "of CAMCTL.DLL in your system directories\nand install a version above %d.%d",
                      kVersionMajor, kVersionMinor);
        return std::string(buf);
    }
    return std::nullopt;
}

std::string missingLibraryRefusal(const std::string &why) {
    return "Cannot start: " + why + "\nPlease reinstall the KVRemote software";
}

Geometry clampGeometry(Geometry g) {
    // Each field is clamped on its own; for example, {-10, 30, 120, 400} becomes {0, 30, 200,
    // 400}.
    return Geometry{std::max(g.x, 0), std::max(g.y, 0), std::max(g.w, 200), std::max(g.h, 150)};
}

std::string aboutVersionText(const char *libraryVersion, const char *library640Version) {
    char buf[384];
    std::snprintf(buf, sizeof buf, "KVRemote version: %d.%d%s\nDLL version: %s\n", kVersionMajor, kVersionMinor,
                  kVersionSuffix, libraryVersion != nullptr ? libraryVersion : "");
    std::string text = buf;
    if (library640Version != nullptr) text += std::string("640-family DLL version: ") + library640Version + "\n";
    return text;
}

}  // namespace kvremote
