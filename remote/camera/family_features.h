// What each camera family's library serves. The 640 family's library carries
// the functions of features its cameras lack as stubs that touch no port:
// setters answer 32 ("Command not supported by this camera"), readers -860
// ("Function or command unsupported"), kvSetFrameTime 1 with nothing set, and
// the functions it does not export at all answer the same through the family
// layer. The menus and dialog parts behind such a feature are offered disabled
// for a camera of that family, and their functions are never called for it.
#pragma once

#include "family.h"

#include <array>

namespace kvremote {

enum class Feature {
    HighGain,           // kvSetGain, kvReadGain: "High Gain"
    ConstantFrameRate,  // kvSetCFR, kvReadCFR: "Constant FrameRate"
    FrameTime,          // kvSetFrameTime: "FrameTime [ms]" (else the frame follows the exposure)
    VurIza,             // kvSetVurIza, kvSetVurIza2, kvReadVurIza, kvReadVurIza2: "VurIza Control:"
    Skim,               // kvSetSkim, kvReadSkim, the skim DAC: "Skim", "Skimming"
    ReferenceVoltages,  // kvSetDAC, kvReadDACDefaults: Camera > "Calibration..."
    TriggerModes,       // the "TriggerMode" word: "Advanced..."
    WindowMasks,        // kvReadWindowMask, kvSetWindowMask: the mask entries of "Window"
    LutTransfer,        // kvReadLUT, kvWriteLUT, kvSetLUT: "Edit LUT..."
    FactoryReset,       // kvRestoreDefault: "Factory Reset"
};

inline constexpr std::array<Feature, 10> kFeatures{
    Feature::HighGain, Feature::ConstantFrameRate, Feature::FrameTime,   Feature::VurIza,
    Feature::Skim,     Feature::ReferenceVoltages, Feature::TriggerModes, Feature::WindowMasks,
    Feature::LutTransfer, Feature::FactoryReset};

// True when cameras of `family` can have `feature` at all. A camera of a
// family that serves it may still lack it (its properties say so).
bool familyServes(kvfamily::Family family, Feature feature);

// The feature's name in messages and test output ("high gain", ...).
const char *featureName(Feature feature);

}  // namespace kvremote
