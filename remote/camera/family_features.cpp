#include "family_features.h"

namespace kvremote {

bool familyServes(kvfamily::Family family, Feature feature) {
    if (family == kvfamily::Family::F1024) return true;
    // The 640 family's microcontroller sets exposure, window, sync, bit mode,
    // colour gains and fast mode, and stores its registers as defaults;
    // everything else is a stub in its library.
    switch (feature) {
    case Feature::HighGain:
    case Feature::ConstantFrameRate:
    case Feature::FrameTime:
    case Feature::VurIza:
    case Feature::Skim:
    case Feature::ReferenceVoltages:
    case Feature::TriggerModes:
    case Feature::WindowMasks:
    case Feature::LutTransfer:
    case Feature::FactoryReset:
        return false;
    }
    return false;
}

const char *featureName(Feature feature) {
    switch (feature) {
    case Feature::HighGain: return "high gain";
    case Feature::ConstantFrameRate: return "constant frame rate";
    case Feature::FrameTime: return "frame time";
    case Feature::VurIza: return "VurIza";
    case Feature::Skim: return "skimming";
    case Feature::ReferenceVoltages: return "calibration";
    case Feature::TriggerModes: return "trigger modes";
    case Feature::WindowMasks: return "window masks";
    case Feature::LutTransfer: return "LUT transfer";
    case Feature::FactoryReset: return "factory reset";
    }
    return "";
}

}  // namespace kvremote
