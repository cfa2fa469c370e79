// The bottom buttons of the parameter dialog: reset, store the settings as
// power-on defaults, restore the factory settings.
#include "parameter_rules.h"

#include "camera_commands.h"
#include "log.h"
#include "progress_feedback.h"

namespace kvremote {

void ParameterRules::resetToDefaults() { resetRoutine(cam_, shell_); }

bool ParameterRules::storeInEeprom() {
    if (!prompt_.askYesNo("You are about to store your current settings\nin the Camera EEPROM as your power-on "
                          "defaults.\nAre you really sure?",
                          "Confirmation request", Icon::Question))
        return false;
    int rc = 0;
    {
        ProgressFeedback progress(cam_, shell_, "Please be patient", "Saving parameters to EEPROM");
        rc = cam_.api().saveConfig(cam_.handle());
    }
    if (rc < 0) {
        report(rc);
    } else {
        logStatus("Settings stored in EEPROM");
        shell_.setStatus(kStatusOk);
    }
    return true;
}

bool ParameterRules::factoryReset() {
    // The 640 family keeps no factory settings to restore.
    if (!cam_.serves(Feature::FactoryReset)) return false;
    if (!prompt_.askYesNo("Are you sure you want to restore the factory\ndefaults? This will DESTROY your current "
                          "default\nsettings and camera calibration!",
                          "Confirmation request", Icon::Question))
        return false;
    int rc = 0;
    {
        ProgressFeedback progress(cam_, shell_, "Please be patient", "Restoring Factory Settings...");
        rc = cam_.api().restoreDefault(cam_.handle());
    }
    // The restore reloads the camera's registers; cached masks are stale.
    cam_.forgetMasks();
    if (rc < 0) {
        report(rc);
    } else if (rc == KV_NOT_SUPPORTED) {
        logWarning("This camera keeps no factory settings; nothing was restored.");
    } else {
        logStatus("Factory settings restored");
        shell_.setStatus(kStatusOk);
    }
    return true;
}

}  // namespace kvremote
