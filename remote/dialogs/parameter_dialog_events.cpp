// ParameterDialog: what each control does. Every handler hands the controls'
// values to the parameter rules and shows what they return.
#include "parameter_dialog.h"

#include "app_config.h"
#include "kvcam.h"
#include "kvmain.h"
#include "trigger_dialog.h"
#include "value_slider.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

namespace kvremote {

void ParameterDialog::onSync(wxCommandEvent &) {
    rules_.setSync(static_cast<SyncChoice>(sync_->GetSelection()));
    updateSliderEnabling(true);
}

// Handlers that open a modal dialog or message run after the click has been
// dealt with, so the control that was clicked (and an accessibility client
// that clicked it) is not held until the modal dialog ends.
void ParameterDialog::onAdvanced(wxCommandEvent &) {
    CallAfter([this] {
        TriggerDialog dialog(this, cam_, *frame_);
        dialog.ShowModal();
    });
}

// "Constant FrameRate" and Enter in "FrameTime [ms]" both run the CFR rule
// with the frame time in the field.
void ParameterDialog::onFrameRule(wxCommandEvent &) {
    const auto view = rules_.setFrameTime(frameTime_->GetValue().utf8_string(), cfr_->GetValue(), skim_->GetValue());
    if (view) {
        showTiming(view->timing);
        if (view->clearSkim) skim_->SetValue(false);
    } else {
        showTiming(rules_.timing());
    }
    updateSliderEnabling(true);
}

void ParameterDialog::onLinePause(wxCommandEvent &) {
    const auto view = rules_.setLinePause(linePause_->GetValue());
    linePause_->SetValue(view.linePause);
    showTiming(view.timing);
}

void ParameterDialog::onLinePauseSpin(wxSpinEvent &) {
    wxCommandEvent unused;
    onLinePause(unused);
}

void ParameterDialog::onExposure(wxCommandEvent &) {
    if (const auto t = rules_.setExposure(exposure_->GetValue().utf8_string())) {
        showTiming(*t);
    } else {
        showTiming(rules_.timing());
    }
}

void ParameterDialog::onVurIza(wxCommandEvent &event) {
    using Change = ParameterRules::VurIzaChange;
    Change changed = Change::Mode;
    switch (event.GetId()) {
    case ID_PAR_LL1: changed = Change::LL1; break;
    case ID_PAR_LL2: changed = Change::LL2; break;
    case ID_PAR_COMP: changed = Change::Comp; break;
    default: break;
    }
    const auto view = rules_.setVurIza(static_cast<VurIzaMode>(vurIza_->GetSelection()), ll1_->value(), ll2_->value(),
                                       comp_->value(), skim_->GetValue(),
                                       skimming_ != nullptr ? skimming_->value() : 0.0f, changed);
    ll2_->setValue(view.ll2);
    updateSliderEnabling(true);
}

void ParameterDialog::onSkim(wxCommandEvent &) {
    skim_->SetValue(rules_.setSkim(skim_->GetValue(), cfr_->GetValue()));
}

void ParameterDialog::onSkimming(wxCommandEvent &) {
    skimming_->setValue(static_cast<float>(rules_.setSkimVoltage(skimming_->value())));
}

void ParameterDialog::onWindowChoice(wxCommandEvent &) {
    // A mask is edited by its line range; the main window's fields stay as
    // they are until the button sends them.
}

void ParameterDialog::onMroi(wxCommandEvent &) {
    rules_.setMasksOn(mroi_->GetValue());
    showTiming(rules_.timing());
}

void ParameterDialog::onWindowField(wxSpinEvent &event) {
    if (event.GetId() == ID_PAR_X) width_->SetRange(1, rules_.maxWidthFor(x_->GetValue()));
    if (event.GetId() == ID_PAR_Y) height_->SetRange(1, rules_.maxHeightFor(y_->GetValue()));
}

void ParameterDialog::onSetWindow(wxCommandEvent &) {
    const auto view =
        rules_.applyWindow(window_->GetSelection(), x_->GetValue(), y_->GetValue(), width_->GetValue(), height_->GetValue());
    if (view.linePause) linePause_->SetValue(*view.linePause);
    showWindow(view.window);
    showTiming(view.timing);
}

void ParameterDialog::onLineHopping(wxSpinEvent &) { rules_.setLineHopping(lineHopping_->GetValue()); }

void ParameterDialog::onHighGain(wxCommandEvent &) { rules_.setHighGain(highGain_->GetValue()); }

void ParameterDialog::onResolution(wxCommandEvent &) {
    const int i = resolution_->GetSelection();
    if (i >= 0 && static_cast<size_t>(i) < state_.bitModes.size()) rules_.setBitMode(state_.bitModes[i].mode);
}

void ParameterDialog::onLutSlot(wxSpinEvent &) { rules_.setLutSlot(lutSlot_->GetValue()); }

void ParameterDialog::onFast(wxCommandEvent &) { showTiming(rules_.setFastMode(fast_->GetValue())); }

void ParameterDialog::onColourGain(wxCommandEvent &event) {
    static constexpr const char *names[] = {"GainR", "GainG1", "GainG2", "GainB"};
    const int i = event.GetId() - ID_PAR_GAIN_R;
    if (i < 0 || i >= static_cast<int>(gains_.size())) return;
    rules_.setColourGain(names[i], static_cast<int>(gains_[static_cast<size_t>(i)]->value()));
}

// After a reset or a factory restore the camera holds other values: every
// control is loaded again.
void ParameterDialog::onReset(wxCommandEvent &) {
    CallAfter([this] {
        rules_.resetToDefaults();
        state_ = rules_.load();
        loadControls();
    });
}

void ParameterDialog::onStore(wxCommandEvent &) {
    CallAfter([this] { rules_.storeInEeprom(); });
}

void ParameterDialog::onFactory(wxCommandEvent &) {
    CallAfter([this] {
        if (!rules_.factoryReset()) return;
        state_ = rules_.load();
        loadControls();
    });
}

void ParameterDialog::onCloseButton(wxCommandEvent &) { Close(); }

void ParameterDialog::onClose(wxCloseEvent &) {
    auto config = openConfig();
    config->SetPath(wxString::FromUTF8(positionPath(port_)));
    const wxPoint p = GetPosition();
    config->Write("x", static_cast<long>(p.x));
    config->Write("y", static_cast<long>(p.y));
    config->Flush();
    cam_.clearFlags(kCamDialogOpen);
    Destroy();
}

}  // namespace kvremote
