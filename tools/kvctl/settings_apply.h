// Applying a settings file all or nothing: every value is checked against its
// range and the values in force are read before the first write; when the
// camera refuses a value anyway, the values read before are written back.
#pragma once

#include "command.h"
#include "settings_file.h"

#include <string>
#include <vector>

namespace kvctl {

// Applies `settings`, parsed from `file`, in kvctl's row order (the window,
// then the frame time, then the exposure). Messages name the file line. The
// exit status: kExitOk; kExitFailed when a value is outside its range or a
// value in force cannot be read (nothing written), or when the camera refused
// a value (the previous values were written back, and the message says whether
// they all hold again); kExitCancelled when Ctrl-C stopped the writes (the
// previous values were written back as well); kExitAdjusted with --strict when
// the camera took a value as another one.
int applySettings(const Session &session, const std::string &file, std::vector<Setting> settings);

}  // namespace kvctl
