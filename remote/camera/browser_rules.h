// The camera browser's popup menu rules, free of widgets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvremote {

// Popup menu ids, local to the browser.
enum PopupId {
    kPopupOpen = 0,
    kPopupClose = 1,
    kPopupConfigure = 2,
    kPopupReset = 3,
    kPopupInfo = 4,
    kPopupOpenRaw = 5,
    kPopupOpenAs1024 = 6,
    kPopupOpenAs640 = 7,
};

struct PopupEntry {
    int id;
    std::string label;
};

// The "Camera" popup for a port: without a camera "Open" and "Open && Configure...",
// when no family answered the last open (`undetected`) "Open as 1024 family" and
// "Open as 640 family", and after a failed open "Open for EEPROM Recovery" (the
// port alone, so that a damaged EEPROM can be programmed); with one "Info...",
// and unless its parameter dialog is open "Reset", "Close" and, when
// configuration is allowed, "Configure...". `configurable` says whether the
// configuration dialog exists in this build at all.
std::vector<PopupEntry> popupEntries(bool hasCamera, uint32_t cameraFlags, bool configurable,
                                     bool openFailed = false, bool undetected = false);

class KVCam;

// Which menu commands the selected camera (null: none) allows: the Tools menu
// with any camera; "Registers..." and "Configure..." when it opened without
// problems; "Calibration..." besides only when its family has reference
// voltages (the 640 family has none: its DAC functions are stubs).
struct MenuState {
    bool tools = false;
    bool registers = false;
    bool calibration = false;
    bool configure = false;
};
MenuState menuState(const KVCam *cam);

}  // namespace kvremote
