// kvctl save-config, restore-default: the camera's power-on settings.
#include "camctl.h"
#include "command.h"
#include "progress.h"

#include <cstdio>

namespace kvctl {
namespace {

// The result of an EEPROM operation that Ctrl-C may have met: what the
// EEPROM holds now, and how to complete it.
int reportStoredResult(const char *command, int r, bool interrupted, const char *partly) {
    if (r == KV_ERR_CANCELLED) {
        reportError(command, r);
        std::fprintf(stderr, "kvctl: %s; run %s again to complete it\n", partly, command);
        return kExitCancelled;
    }
    if (r < 0) return reportError(command, r);
    // The library goes on past the point where it can stop.
    if (interrupted) std::fprintf(stderr, "kvctl: %s was past the point where it can stop and is complete\n", command);
    return kExitOk;
}

int saveConfig(Session &session, Args args) {
    if (!args.empty()) return usageError("save-config takes no arguments");
    int r;
    bool interrupted;
    {
        ProgressScope progress(session.camera, "saving configuration", 99);
        r = kvSaveConfig(session.camera);
        if (r >= 0) progress.finish();
        interrupted = progress.interrupted();
    }
    return reportStoredResult("save-config", r, interrupted,
                              "the power-on settings in the EEPROM are now partly the current ones, partly the "
                              "ones saved before");
}

int restoreDefault(Session &session, Args args) {
    if (!args.empty()) return usageError("restore-default takes no arguments");
    int r;
    bool interrupted;
    {
        ProgressScope progress(session.camera, "restoring factory settings", 99);
        r = kvRestoreDefault(session.camera);
        if (r >= 0) progress.finish();
        interrupted = progress.interrupted();
    }
    return reportStoredResult("restore-default", r, interrupted,
                              "the power-on settings in the EEPROM are now partly the factory ones, and the camera "
                              "was not reset");
}

const Command commands[] = {
    {"save-config", "", "store the current settings as power-on defaults", true, saveConfig},
    {"restore-default", "", "restore the factory settings and reset the camera", true, restoreDefault},
};

}  // namespace

std::span<const Command> configCommands() { return commands; }

}  // namespace kvctl
