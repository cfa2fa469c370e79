// Library version, copyright and port list.
#include "camctl.h"
#include "comio.h"

#include <cstdio>

#ifndef CAMCTL_VERSION_MAJOR
// Defaults for builds that do not define these macros. The build can override each one.
#define CAMCTL_VERSION_MAJOR 0
#endif
#ifndef CAMCTL_VERSION_MINOR
#define CAMCTL_VERSION_MINOR 65
#endif
#ifndef CAMCTL_BUILD_STAMP
#define CAMCTL_BUILD_STAMP "Aug  6 2004 09:17:21"
#endif

namespace {
// Shared by every kvGetVersion and kvGetVersionMajorMinor call, so each call overwrites the text
// the previous one returned.
char versionText[64];
}

extern "C" {

const char *kvGetVersion(void) {
    // The minor number is printed as is, so major 0 with minor 65 gives "0.65 build ...", while
    // minor 5 would give "0.5".
    std::snprintf(versionText, sizeof versionText, "%01d.%d%s build %s", CAMCTL_VERSION_MAJOR,
                  CAMCTL_VERSION_MINOR, "", CAMCTL_BUILD_STAMP);
    return versionText;
}

const char *kvGetVersionMajorMinor(int *major, int *minor) {
    if (major != nullptr) *major = CAMCTL_VERSION_MAJOR;
    if (minor != nullptr) *minor = CAMCTL_VERSION_MINOR;
    return kvGetVersion();
}

const char *kvGetCopyright(void) {
    return "Camera control library for Korvelt Camera Link cameras.\n"
           "Copyright (c) Korvelt. All rights reserved.\n"
           "Distributed with the camera; use it only to control Korvelt cameras.\n";
}

char **kvPortList(void) { return ComPortList(); }

}  // extern "C"
