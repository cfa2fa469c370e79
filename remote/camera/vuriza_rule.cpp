// The VurIza rule: "VurIza Control:" and the LL1, LL2 and COMP sliders.
#include "parameter_rules.h"

#include "log.h"
#include "value_slider_math.h"

#include <cmath>
#include <cstdio>

namespace kvremote {

// 0 % is code 0x5000, 100 % code 0xD000.
int vurIzaCode(float percent) {
    const float p = clampSliderValue(std::isfinite(percent) ? percent : 0.0f, 0.0f, 100.0f);
    return static_cast<int>(std::trunc(p * 32768.0f / 100.0f + 20480.0f));
}

float vurIzaPercent(int code) {
    return clampSliderValue(static_cast<float>(code - 20480) * 100.0f / 32768.0f, 0.0f, 100.0f);
}

void ParameterRules::setVurIza2(float ll1, float ll2, float comp) {
    const int code1 = vurIzaCode(ll1);
    const int code2 = vurIzaCode(ll2);
    char line[128];
    std::snprintf(line, sizeof line, "set Vuriza:  ll1: %x, ll2:%x, comp:%.3f", code1, code2,
                  static_cast<double>(comp));
    logVerbose(line);
    const int rc = cam_.api().setVurIza2(cam_.handle(), code1, code2, comp);
    if (rc < 0) report(rc);
}

VurIzaView ParameterRules::setVurIza(VurIzaMode mode, float ll1, float ll2, float comp, bool skim,
                                     float skimSlider, VurIzaChange changed) {
    VurIzaView view{false, ll1, ll2, comp};
    // The camera keeps what it has; a family without VurIza has nothing to set.
    if (mode == VurIzaMode::Default || !cam_.serves(Feature::VurIza)) return view;
    if (mode == VurIzaMode::Off) {
        if (const int rc = cam_.setVurIza(0); rc < 0) report(rc);
        return view;
    }
    view.slidersEnabled = true;
    // LL2 never exceeds LL1: lowering LL1 below LL2 takes LL2 along, raising
    // LL2 to LL1 or above puts it back to LL1.
    const bool pullLL2 = (changed == VurIzaChange::LL1 && !(ll1 > ll2)) ||
                         (changed == VurIzaChange::LL2 && !(ll2 < ll1));
    if (pullLL2) {
        view.ll2 = ll1;
        if (skim) writeSkimVoltage(skimSlider);
    }
    setVurIza2(view.ll1, view.ll2, view.comp);
    return view;
}

}  // namespace kvremote
