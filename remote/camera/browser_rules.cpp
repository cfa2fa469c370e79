/*
 * Builds, without touching widgets, the camera browser's popup entries for a port and the main
 * window's menu enablement from a camera's state. The caller maps each PopupEntry id back to an
 * action.
 */
#include "browser_rules.h"

#include "kvcam.h"

namespace kvremote {

std::vector<PopupEntry> popupEntries(bool hasCamera, uint32_t flags, bool configurable, bool openFailed,
                                     bool undetected) {
    if (!hasCamera) {
        std::vector<PopupEntry> e{{kPopupOpen, "Open"}};
        if (configurable) e.push_back({kPopupConfigure, "Open && Configure..."});
        if (undetected) {
            e.push_back({kPopupOpenAs1024, "Open as 1024 family"});
            e.push_back({kPopupOpenAs640, "Open as 640 family"});
        }
        if (openFailed) e.push_back({kPopupOpenRaw, "Open for EEPROM Recovery"});
        return e;
    }
    std::vector<PopupEntry> e{{kPopupInfo, "Info..."}};
    // While the camera's parameter dialog is open, only Info is offered, so Reset, Close and
    // Configure cannot be chosen under that dialog.
    if (flags & kCamDialogOpen) return e;
    e.push_back({kPopupReset, "Reset"});
    e.push_back({kPopupClose, "Close"});
    if (configurable && (flags & kCamConfigurable)) e.push_back({kPopupConfigure, "Configure..."});
    return e;
}

MenuState menuState(const KVCam *cam) {
    MenuState m;
    if (cam == nullptr) return m;
    m.tools = true;
    const bool configurable = cam->hasFlag(kCamConfigurable);
    m.registers = configurable;
    m.configure = configurable;
    m.calibration = configurable && cam->serves(Feature::ReferenceVoltages);
    return m;
}

}  // namespace kvremote
