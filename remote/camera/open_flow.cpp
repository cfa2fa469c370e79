/*
 * Opens a camera for the operator. openFamilyCamera settles the family, given or probed, and loads
 * that family's library. openWithChecks then opens through KVCam, reports the open code, runs the
 * firmware check and may offer a reset. Each failure shows a message and returns null, and a
 * camera refused after opening has its port closed first.
 */
#include "open_flow.h"

#include "camera_commands.h"
#include "family_library.h"
#include "family_probe.h"
#include "log.h"

#include <cstdio>

namespace kvremote {

namespace {

constexpr const char *kCouldNotOpen =
    "Could not open Camera:\n%s\nMake sure the camera is properly connected to the right\n"
    "port and switched on.";
constexpr const char *kNotAcknowledged =
    "This camera model is not acknowledged by this\nsoftware. Please use the SDK and software that\n"
    "came with your camera or contact Korvelt\nfor an older software version";
constexpr const char *kOpenedWithProblem =
    "The camera was opened but there was a problem:\n%s\nYou will have to reprogram the camera eeprom\n"
    "in order to be able to reconfigure the camera.\nThe configuration dialog will be disabled.\n"
    "Please read the following help information.";
constexpr const char *kCustomDesign =
    "This is a custom design camera and not supported by\nthis software version.\n"
    "You can open the camera anyway, but proper operation\ncan not be guaranteed. Do you want to continue?";
constexpr const char *kUnsupported =
    "This camera is not supported by this software\nversion. Please use the software that was delivered\n"
    "with the camera. You can open the camera anyway\nbut proper operation can not be guaranteed. Do you\n"
    "want to continue?";
constexpr const char *kUpdateSuggested =
    "The camera was opened but there was a problem:\nThe camera EEPROM should be updated to ensure correct\n"
    "operation.\n\nDo you want to configure the camera anyway? Choosing\n'No' will show how to update the camera.";
constexpr const char *kResetQuestion =
    "The camera needs to be reset in order to\nmake sure the displayed parameters are valid.\n"
    "Do you want to reset the camera now ?";

// The message with its one "%s" replaced by `text`.
std::string withText(const char *fmt, const std::string &text) {
    // Only the first "%s" is replaced, and the text is inserted literally, so a '%' in a library
    // message is not read as a format.
    std::string f(fmt);
    auto pos = f.find("%s");
    return f.substr(0, pos) + text + f.substr(pos + 2);
}

// Headers newer than this program knows. Returns false when the operator refused.
bool acceptFirmware(KVCam &cam, OpenEnv &env) {
    // Example of the choice: firmware 0x90 gets the custom-design text, 0xFF with serial 1200 gets
    // the unsupported text, and 0xFF with serial 2000 gets the update text.
    auto firmware = cam.intProperty("FirmwareVersion");
    // A missing version, or one up to 0x80, passes without a question. An expert only gets a
    // logged warning.
    if (!firmware || *firmware <= 0x80) return true;
    if (env.expert) {
        logWarning("Camera with old header!");
        return true;
    }
    int serial = cam.intProperty("Serial").value_or(0);
    const char *text = kUpdateSuggested;
    const char *title = "EEPROM update suggested";
    if (*firmware < 0xFF) {
        text = kCustomDesign;
        title = "Camera unsupported";
    } else if (serial >= 1000 && serial <= 1387) {
        text = kUnsupported;
        title = "Camera unsupported";
    }
    if (env.prompt.askYesNo(text, title, Icon::Error)) return true;
    // Comparing pointers is enough here, because text always points at one of the message
    // constants.
    if (text == kUpdateSuggested) env.shell.showHelp(kHelpEepromUpdate);
    cam.closePort();
    return false;
}

}  // namespace

std::unique_ptr<KVCam> openFamilyCamera(const std::string &port, std::optional<kvfamily::Family> family,
                                        Prompt &prompt, Shell &shell, bool expert, bool *undetected) {
    // Cleared first so that every return path leaves a defined answer.
    if (undetected != nullptr) *undetected = false;
    if (!family) {
        kvfamily::ProbeResult probe = kvfamily::probeFamily(port);
        if (probe.outcome != kvfamily::ProbeOutcome::Found) {
            // Every outcome other than Found counts as undetected, except PortUnavailable.
            if (undetected != nullptr) *undetected = probe.outcome != kvfamily::ProbeOutcome::PortUnavailable;
            prompt.message(withText(kCouldNotOpen, probe.message), "Error", Icon::Error);
            return nullptr;
        }
        family = probe.family;
        logVerbose(std::string("Found a ") + kvfamily::familyName(*family) + "-family camera on port " + port);
    }
    const kvfamily::FamilyLibrary &lib = kvfamily::familyLibrary(*family);
    if (!lib.loaded) {
        prompt.message(withText(kCouldNotOpen, lib.error), "Error", Icon::Error);
        return nullptr;
    }
    // familyEnv lives only for this call. The camera keeps a reference to lib.api, not to
    // familyEnv.
    OpenEnv familyEnv{prompt, shell, expert, lib.api, *family};
    return openWithChecks(port, familyEnv);
}

bool needsResetOnOpen(int typeCode) {
    switch (typeCode) {
    // A fixed list: any other type code gets no reset question.
    case 18: case 19: case 50: case 51: case 55: case 56: return true;
    default: return false;
    }
}

std::unique_ptr<KVCam> openWithChecks(const std::string &port, OpenEnv &env) {
    int code = 0;
    auto cam = KVCam::open(port, code, env.api, env.family);
    if (!cam) {
        // code here is the library's negative open code or kCamErrNotCreated.
        const char *text = env.api.getErrorString(code);
        env.prompt.message(withText(kCouldNotOpen, text != nullptr ? text : ""), "Error", Icon::Error);
        return nullptr;
    }
    // The open itself succeeded, but this code means the model is not acknowledged, so the camera
    // is refused.
    if (code == KV_NOT_SUPPORTED) {
        env.prompt.message(kNotAcknowledged, "Warning", Icon::Error);
        // Release the port so that a later open finds it free.
        cam->closePort();
        return nullptr;
    }
    // Any other warning code keeps the camera. identify has already left kCamConfigurable off for
    // it.
    if (code != 0) {
        env.prompt.message(withText(kOpenedWithProblem, cam->errorText(code)), "Warning", Icon::Error);
        if (!env.expert) env.shell.showHelp(kHelpEepromUpdate);
    }
    char line[160];
    std::snprintf(line, sizeof line, "Camera opened on port %s", port.c_str());
    logStatus(line);

    if (!acceptFirmware(*cam, env)) return nullptr;

    // A freshly opened camera has no kCamWasReset. The question needs a TypeCode in the list, and
    // the reset needs a Yes.
    if (!cam->hasFlag(kCamWasReset)) {
        auto type = cam->intProperty("TypeCode");
        if (type && needsResetOnOpen(*type) &&
            env.prompt.askYesNo(kResetQuestion, "Camera reset suggested", Icon::Question))
            resetRoutine(*cam, env.shell);
    }
    return cam;
}

}  // namespace kvremote
