/*
 * Calibration dialog with one VoltageControl per row of calibrationVoltages(), the High Gain and
 * Skim boxes placed after the rows they belong to, and three action buttons. Every action takes a
 * fresh snapshot of the controls with state(), pairs it with env(), and hands both to the rules in
 * calibration.h. Only readCalibrationBoxes and restoreCalibration write back into the snapshot,
 * and the dialog then copies that snapshot into its controls. The constructor first matches the
 * boxes to the camera, then loads the voltages from EEPROM.
 */
#include "calibration_dialog.h"

#include "kvmain.h"
#include "voltage_control.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>

namespace kvremote {

// Every voltage control and both boxes go to onControl, which passes on the id of the control that
// changed.
wxBEGIN_EVENT_TABLE(CalibrationDialog, wxDialog)
    // The voltage controls report a change as a button click with their own id.
    EVT_BUTTON(ID_CAL_OFFSET_LOW, CalibrationDialog::onControl)
    EVT_BUTTON(ID_CAL_OFFSET_HIGH, CalibrationDialog::onControl)
    EVT_BUTTON(ID_CAL_VSKIM, CalibrationDialog::onControl)
    EVT_BUTTON(ID_CAL_VB1, CalibrationDialog::onControl)
    EVT_BUTTON(ID_CAL_VB2, CalibrationDialog::onControl)
    EVT_BUTTON(ID_CAL_VB3, CalibrationDialog::onControl)
    EVT_BUTTON(ID_CAL_CH6, CalibrationDialog::onControl)
    EVT_BUTTON(ID_CAL_CH7, CalibrationDialog::onControl)
    EVT_CHECKBOX(ID_CAL_HIGH_GAIN, CalibrationDialog::onControl)
    EVT_CHECKBOX(ID_CAL_SKIM, CalibrationDialog::onControl)
    EVT_BUTTON(ID_CAL_SET_VOLTAGES, CalibrationDialog::onSetVoltages)
    EVT_BUTTON(ID_CAL_RESTORE, CalibrationDialog::onRestore)
    EVT_BUTTON(ID_CAL_STORE, CalibrationDialog::onStore)
wxEND_EVENT_TABLE()

CalibrationDialog::CalibrationDialog(KVMain &frame)
    : wxDialog(&frame, wxID_ANY, kCalibrationTitle), frame_(frame) {
    auto *sizer = new wxBoxSizer(wxVERTICAL);
    highGain_ = new wxCheckBox(this, ID_CAL_HIGH_GAIN, "High Gain");
    skim_ = new wxCheckBox(this, ID_CAL_SKIM, "Skim");
    // voltages_ has kCalibrationVoltages slots, and state() reads every slot. So the table must
    // have exactly that many rows, each filling its own slot.
    const auto &table = calibrationVoltages();
    for (size_t i = 0; i < table.size(); ++i) {
        voltages_[i] = new VoltageControl(this, table[i].id, table[i].label);
        sizer->Add(voltages_[i], 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
        // Each box sits under the voltages it switches.
        if (table[i].id == ID_CAL_OFFSET_HIGH) sizer->Add(highGain_, 0, wxLEFT | wxTOP, 8);
        if (table[i].id == ID_CAL_VSKIM) sizer->Add(skim_, 0, wxLEFT | wxTOP, 8);
    }
    auto *buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_CAL_SET_VOLTAGES, "Set Voltages"), 0, wxRIGHT, 5);
    buttons->Add(new wxButton(this, ID_CAL_RESTORE, "Restore from EEPROM"), 0, wxRIGHT, 5);
    buttons->Add(new wxButton(this, ID_CAL_STORE, "Store in EEPROM"), 0);
    sizer->Add(buttons, 0, wxALIGN_CENTER | wxALL, 8);
    SetSizerAndFit(sizer);

    // The boxes show what the camera does, so that the DAC conditions hold.
    CalibrationState s = state();
    // readCalibrationBoxes fills the snapshot's box values from the camera. They are put into the
    // checkboxes before restoreFromEeprom, so its own state() snapshot already carries them.
    readCalibrationBoxes(s, env());
    highGain_->SetValue(s.highGain);
    skim_->SetValue(s.skim);
    restoreFromEeprom();
}

VoltageControl *CalibrationDialog::voltage(int id) const {
    // calibrationIndex returns an optional index; an id it does not know gives nullptr here.
    auto index = calibrationIndex(id);
    return index ? voltages_[static_cast<size_t>(*index)] : nullptr;
}

CalibrationState CalibrationDialog::state() const {
    CalibrationState s;
    for (size_t i = 0; i < voltages_.size(); ++i) s.codes[i] = voltages_[i]->code;
    s.highGain = highGain_->GetValue();
    s.skim = skim_->GetValue();
    return s;
}

// The environment is built anew on each call, so the camera used is whichever is active when the
// action runs, not the one active when the dialog opened.
CalibrationEnv CalibrationDialog::env() const { return CalibrationEnv{activeCamera(), frame_, frame_.expert()}; }

void CalibrationDialog::setVoltages() { setCalibrationVoltages(state(), env()); }

void CalibrationDialog::restoreFromEeprom() {
    CalibrationState s = state();
    // restoreCalibration updates the snapshot's codes. They are copied back into each control,
    // each control is refreshed, and then the whole dialog is repainted.
    restoreCalibration(s, env());
    for (size_t i = 0; i < voltages_.size(); ++i) {
        voltages_[i]->code = s.codes[i];
        voltages_[i]->refresh();
    }
    Refresh();
}

void CalibrationDialog::storeInEeprom() { storeCalibration(state(), env()); }

// The snapshot is taken after the change, so the rules see the new value together with the id that
// caused it.
void CalibrationDialog::onControl(wxCommandEvent &event) { calibrationChanged(event.GetId(), state(), env()); }

void CalibrationDialog::onSetVoltages(wxCommandEvent &) { setVoltages(); }
void CalibrationDialog::onRestore(wxCommandEvent &) { restoreFromEeprom(); }
void CalibrationDialog::onStore(wxCommandEvent &) { storeInEeprom(); }

}  // namespace kvremote
