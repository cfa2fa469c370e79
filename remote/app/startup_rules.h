// Start-up rules of the main window that need no widgets: program version and
// title, the library version check, the stored window geometry, the about text.
#pragma once

#include <optional>
#include <string>

namespace kvremote {

inline constexpr int kVersionMajor = 0;
inline constexpr int kVersionMinor = 65;
inline constexpr const char *kVersionSuffix = "";
inline constexpr const char *kAppName = "KVRemote";
inline constexpr const char *kVendorName = "Korvelt";
inline constexpr const char *kExpertKey = "v9k2d7q1z";
inline constexpr const char *kMainWindowPath = "/WindowPositions/MainWindow";

// "KVRemote v0.65".
std::string mainTitle();

// The text of the "DLL mismatch" refusal, or nothing when the library is fit.
std::optional<std::string> libraryVersionRefusal(int major, int minor);

// The refusal when a camera library could not be loaded; `why` names the files tried.
std::string missingLibraryRefusal(const std::string &why);

struct Geometry {
    int x, y, w, h;
};

// Stored geometry with its limits applied: no negative corner, at least 200 x 150.
Geometry clampGeometry(Geometry g);

// The version field of the about box: the program, the library (the 1024
// family's) and, when given, the 640 family's library on a line of its own.
std::string aboutVersionText(const char *libraryVersion, const char *library640Version = nullptr);

}  // namespace kvremote
