#include "parameter_parts.h"

namespace kvremote {

ParameterParts parameterParts(const KVCam &cam, const ParameterState &state) {
    ParameterParts p;
    p.highGain = cam.serves(Feature::HighGain);
    p.constantFrameRate = cam.serves(Feature::ConstantFrameRate);
    // Without constant frame rate the frame follows the exposure: there is
    // no frame time to set.
    p.frameTime = cam.serves(Feature::FrameTime) && p.constantFrameRate;
    p.advancedTrigger = cam.serves(Feature::TriggerModes) && state.triggerMode.has_value();
    p.vurIza = cam.serves(Feature::VurIza);
    p.skim = cam.serves(Feature::Skim);
    p.editLut = cam.serves(Feature::LutTransfer) && state.numberOfLuts.has_value();
    p.factoryReset = cam.serves(Feature::FactoryReset);
    return p;
}

}  // namespace kvremote
