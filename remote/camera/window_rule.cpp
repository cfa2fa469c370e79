// The window rule of the parameter dialog: the main window of interest or
// one of the window masks, from the four fields.
#include "parameter_rules.h"

#include "log.h"

#include <algorithm>

namespace kvremote {

namespace {

// The 640-family sensors switch their readout mode for a window off the
// middle stripe; the 1024 family needs a longer line pause instead.
bool switchesReadoutMode(int typeCode) {
    switch (typeCode) {
    case 18: case 19: case 50: case 51: case 55: case 56: return true;
    default: return false;
    }
}

}  // namespace

int ParameterRules::maxWidthFor(int x) const { return std::max(1, sensorWidth_ - x); }
int ParameterRules::maxHeightFor(int y) const { return std::max(1, sensorHeight_ - y); }

WindowView ParameterRules::applyWindow(int selection, int x, int y, int width, int height) {
    WindowView view;
    if (selection >= 1) {
        // A mask covers lines y .. y + height - 1; the main window stays.
        const int rc = cam_.setWindowMask(selection - 1, y, y + height - 1);
        if (rc < 0) report(rc);
        view.window = WOI{x, y, width, height};
        view.timing = timing();
        return view;
    }
    logStatus("set ROI");
    const int rc = cam_.setWOI(x, y, width, height);
    if (rc == 3) {
        if (switchesReadoutMode(typeCode_)) {
            logStatus("Switching readout mode");
        } else {
            logWarning("WOI values don't overlap middle stripe. Setting LinePause to 32. "
                       "Please see QS-D1024 user manual.");
            view.linePause = 32;
            if (const int lp = cam_.setIntProperty("LinePause", 32); lp < 0) report(lp);
        }
    } else if (rc > 0) {
        logWarning("Could not exactly set required WOI, rounding..");
    } else if (rc < 0) {
        report(rc);
    }
    // The fields show the window the camera holds, corrected or not.
    if (const int r = cam_.readWOI(); r < 0) report(r);
    view.window = cam_.woi();
    view.timing = timing();
    return view;
}

}  // namespace kvremote
