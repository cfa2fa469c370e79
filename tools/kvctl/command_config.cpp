// kvctl save-config, restore-default: the camera's power-on settings.
#include "camctl.h"
#include "command.h"
#include "progress.h"

namespace kvctl {
namespace {

int saveConfig(Session &session, Args args) {
    if (!args.empty()) return usageError("save-config takes no arguments");
    int r;
    {
        ProgressScope progress(session.camera, "saving configuration", 99);
        r = kvSaveConfig(session.camera);
        if (r >= 0) progress.finish();
    }
    return r < 0 ? reportError("save-config", r) : kExitOk;
}

int restoreDefault(Session &session, Args args) {
    if (!args.empty()) return usageError("restore-default takes no arguments");
    int r;
    {
        ProgressScope progress(session.camera, "restoring factory settings", 99);
        r = kvRestoreDefault(session.camera);
        if (r >= 0) progress.finish();
    }
    return r < 0 ? reportError("restore-default", r) : kExitOk;
}

const Command commands[] = {
    {"save-config", "", "store the current settings as power-on defaults", true, saveConfig},
    {"restore-default", "", "restore the factory settings and reset the camera", true, restoreDefault},
};

}  // namespace

std::span<const Command> configCommands() { return commands; }

}  // namespace kvctl
