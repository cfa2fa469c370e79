// The camera library of each family, loaded side by side. Both builds export
// the same kv... names and carry the same SONAME, so each is opened by its path
// with local symbols and reached only through its own function table.
#pragma once

#include "camctl_api.h"
#include "family.h"

#include <string>
#include <vector>

namespace kvfamily {

struct FamilyLibrary {
    Family family = Family::F1024;
    // True when the library was opened and exports every function the table
    // needs (the functions a family lacks have fallbacks, see below).
    bool loaded = false;
    std::string path;   // the file opened, or empty
    std::string error;  // why it did not load, naming the files tried
    // Always callable. Functions the 640 build does not export answer as the
    // libraries answer for features a camera lacks: kvCloseCom closes through
    // kvCloseCamera, window-mask reads give -860, mask writes and
    // kvRestoreDefault give 32. When the library did not load at all, every
    // call fails with -958 (-957 for a missing function) and texts say so.
    kvremote::CamctlApi api;
};

// The library of `family`, loaded at the first call and kept for the life of
// the process. Looked for in the lib/ folder beside the program's bin/ folder
// (build tree: family<N>/libcamctl.so.0; install prefix: libcamctl_qs<N>.so),
// then in the build and install folders this program was configured with.
// CAMCTL_LIBRARY_DIR names the one folder to look in instead.
const FamilyLibrary &familyLibrary(Family family);

// The files looked for, in order (for messages and tests).
std::vector<std::string> libraryCandidates(Family family);

}  // namespace kvfamily
