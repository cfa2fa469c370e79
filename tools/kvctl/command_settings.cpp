// kvctl settings save|load: every writable property as "Name = value" lines,
// applied back all or nothing in kvctl's row order.
#include "camctl.h"
#include "command.h"
#include "output_file.h"
#include "property_values.h"
#include "settings_apply.h"
#include "settings_file.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace kvctl {
namespace {

// The rows savedSetting accepts are read in allRows order, which is the order load applies them
// in. The text is built in memory first.
int settingsSave(Session &session, Args args) {
    if (args.size() != 1) return usageError("settings save needs FILE");
    // The output is opened before any property is read, so a file that cannot be opened stops the
    // command before the camera is queried.
    auto out = OutputFile::open(args[0]);
    if (!out) return kExitFailed;
    std::ostringstream text;
    text << "# camera settings: Name = value, applied in this order by kvctl settings load\n";
    int status = kExitOk;
    for (const CameraProperty *row : allRows()) {
        if (!savedSetting(*row)) continue;
        CameraValue v{};
        int r = readProperty(session.camera, *row, &v);
        // An unavailable property is kept as a comment line, so the file still shows it was
        // considered. It does not change the status.
        if (r == KV_NOT_SUPPORTED) {
            text << "# " << row->name << ": not available on this camera\n";
        } else if (r != 0) {
            // A read error is reported and the status turns to failure, but the remaining rows are
            // still read. The failure is also written into the file as a comment.
            status = reportError(std::string("settings save: ") + row->name, r);
            text << "# " << row->name << ": " << kvGetErrorString(r) << "\n";
        } else {
            text << row->name << " = " << formatValue(*row, v, true) << "\n";
        }
    }
    // Written only once every property has been read.
    if (int s = out->write(text.str()); s != kExitOk) return s;
    // The file is written even when a read failed; only the returned status carries that failure.
    return status;
}

// readSettings parses the file and checks it against the camera. Any failure there returns before
// applySettings sends anything.
int settingsLoad(Session &session, Args args) {
    if (args.size() != 1) return usageError("settings load needs FILE");
    std::vector<Setting> settings;
    if (int s = readSettings(args[0], &settings, session.camera); s != kExitOk) return s;
    return applySettings(session, args[0], std::move(settings));
}

const Command commands[] = {
    {"settings save", "FILE", "write every writable property to a settings file", true, settingsSave},
    {"settings load", "FILE", "apply a settings file all or nothing (values checked first)", true, settingsLoad},
};

}  // namespace

std::span<const Command> settingsCommands() { return commands; }

}  // namespace kvctl
