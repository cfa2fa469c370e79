// Opening a camera for the browser: the library open, then the checks on its
// header (custom firmware, unsupported cameras) and the reset question.
#pragma once

#include "family.h"
#include "kvcam.h"
#include "prompt.h"
#include "shell.h"

#include <memory>
#include <optional>
#include <string>

namespace kvremote {

struct OpenEnv {
    Prompt &prompt;
    Shell &shell;
    bool expert;
    // The library that opens the camera, and its family.
    const CamctlApi &api;
    kvfamily::Family family = kvfamily::Family::F1024;
};

// Opens the camera on `port` and runs the open-time checks with their messages.
// Null when the open failed or the operator refused the camera (its port is
// then closed again).
std::unique_ptr<KVCam> openWithChecks(const std::string &port, OpenEnv &env);

// Opens the camera on `port` with the library of its family: `family`, or the
// family the probe finds. A port where no family answered gets the "Could not
// open Camera" message with the probe's finding, and `*undetected` is set so
// that the user can be offered to name the family.
std::unique_ptr<KVCam> openFamilyCamera(const std::string &port, std::optional<kvfamily::Family> family,
                                        Prompt &prompt, Shell &shell, bool expert, bool *undetected);

// Type codes whose cameras need a reset before their parameters can be trusted.
bool needsResetOnOpen(int typeCode);

// Serials at or below this mark prototypes.
inline constexpr int kLastPrototypeSerial = 999;

}  // namespace kvremote
