// Opening a camera for the browser: the library open, then the checks on its
// header (custom firmware, unsupported cameras) and the reset question.
#pragma once

#include "kvcam.h"
#include "prompt.h"
#include "shell.h"

#include <memory>
#include <string>

namespace kvremote {

struct OpenEnv {
    Prompt &prompt;
    Shell &shell;
    bool expert = false;
    const CamctlApi &api = camctlApi();
};

// Opens the camera on `port` and runs the open-time checks with their messages.
// Null when the open failed or the operator refused the camera (its port is
// then closed again).
std::unique_ptr<KVCam> openWithChecks(const std::string &port, OpenEnv &env);

// Type codes whose cameras need a reset before their parameters can be trusted.
bool needsResetOnOpen(int typeCode);

// Serials at or below this mark prototypes.
inline constexpr int kLastPrototypeSerial = 999;

}  // namespace kvremote
