// Which parts of the parameter dialog a camera can serve. A part its family
// cannot serve (family_features.h) is shown disabled, and so is a part whose
// property the camera does not have; nothing is sent to the camera from it.
#pragma once

#include "kvcam.h"
#include "parameter_rules.h"

namespace kvremote {

struct ParameterParts {
    bool highGain = false;           // "High Gain"
    bool constantFrameRate = false;  // "Constant FrameRate"
    bool frameTime = false;          // "FrameTime [ms]" (also needs free running with CFR)
    bool advancedTrigger = false;    // "Advanced..." (the trigger dialog)
    bool vurIza = false;             // "VurIza Control:", "LL1", "LL2", "COMP"
    bool skim = false;               // "Skim", "Skimming"
    bool editLut = false;            // "Edit LUT..."
    bool factoryReset = false;       // "Factory Reset"
};

// The parts for `cam` with what the dialog loaded from it.
ParameterParts parameterParts(const KVCam &cam, const ParameterState &state);

}  // namespace kvremote
