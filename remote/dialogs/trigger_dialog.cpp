/*
 * Shows the trigger mode word as two check boxes and one group of three radio buttons, next to a
 * timing diagram of that word. The constructor builds the controls, binds all five to onControl,
 * loads the starting word through rules_ and mirrors it into the controls with show(). Each later
 * click is mapped to a TriggerControl, rules_.apply turns the old word into the new one and only
 * the diagram is redrawn from it. word() gives the last word after the modal dialog closes.
 */
#include "trigger_dialog.h"

#include "trigger_diagram.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace kvremote {

TriggerDialog::TriggerDialog(wxWindow *parent, KVCam &cam, Shell &shell)
    : wxDialog(parent, wxID_ANY, "Extended Triggering Modes"), rules_(cam, shell) {
    auto *top = new wxBoxSizer(wxVERTICAL);

    slave_ = new wxCheckBox(this, ID_TRIG_SLAVE, "Slave mode (external Master clock)");
    syncHigh_ = new wxCheckBox(this, ID_TRIG_SYNC_HIGH, "Sync pulses high active");
    syncHigh_->SetToolTip("If enabled, triggering happens on rising edge of the pulse");
    top->Add(slave_, 0, wxALL, 5);
    top->Add(syncHigh_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);

    auto *modes = new wxStaticBoxSizer(wxVERTICAL, this, "Trigger mode");
    // The radio buttons are children of the static box, and wxRB_GROUP on the first one makes the
    // three of them mutually exclusive.
    programmed_ = new wxRadioButton(modes->GetStaticBox(), ID_TRIG_PROGRAMMED, "Ext. Trigger with programmed exposure",
                                    wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    startStop_ = new wxRadioButton(modes->GetStaticBox(), ID_TRIG_START_STOP, "Ext. Trigger exposure start, Exp stop");
    combined_ = new wxRadioButton(modes->GetStaticBox(), ID_TRIG_COMBINED, "Combined Trigger/Exposure");
    modes->Add(programmed_, 0, wxALL, 3);
    modes->Add(startStop_, 0, wxALL, 3);
    modes->Add(combined_, 0, wxALL, 3);
    top->Add(modes, 0, wxEXPAND | wxALL, 5);

    diagram_ = new TriggerDiagram(this, wxID_ANY);
    top->Add(diagram_, 0, wxEXPAND | wxALL, 5);
    top->Add(new wxStaticText(this, wxID_ANY, kTriggerNote), 0, wxALL, 5);
    top->Add(new wxButton(this, ID_TRIG_CLOSE, "Close"), 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizerAndFit(top);

    // Binding by id keeps the Close button's event away from onControl.
    for (int id : {ID_TRIG_SLAVE, ID_TRIG_SYNC_HIGH}) Bind(wxEVT_CHECKBOX, &TriggerDialog::onControl, this, id);
    for (int id : {ID_TRIG_PROGRAMMED, ID_TRIG_START_STOP, ID_TRIG_COMBINED})
        Bind(wxEVT_RADIOBUTTON, &TriggerDialog::onControl, this, id);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent &) { EndModal(wxID_OK); }, ID_TRIG_CLOSE);
    // Escape acts like Close, so the dialog always ends with wxID_OK.
    SetEscapeId(ID_TRIG_CLOSE);

    // This must come after the controls exist, because show() writes into them.
    word_ = rules_.load();
    show();
}

void TriggerDialog::show() {
    slave_->SetValue((word_ & kTriggerSlaveMode) != 0);
    syncHigh_->SetValue((word_ & kTriggerSyncHighActive) != 0);
    // Source 2 is start/stop and 3 is combined; every other source value, 0 and 1 included, shows
    // as programmed exposure, as in the diagram.
    switch (word_ & kTriggerSourceMask) {
    case 2: startStop_->SetValue(true); break;
    case 3: combined_->SetValue(true); break;
    default: programmed_->SetValue(true); break;
    }
    diagram_->setWord(word_);
}

void TriggerDialog::onControl(wxCommandEvent &event) {
    // ID_TRIG_PROGRAMMED has no case of its own and keeps this default.
    TriggerControl control = TriggerControl::ProgrammedExposure;
    switch (event.GetId()) {
    case ID_TRIG_SLAVE: control = TriggerControl::SlaveMode; break;
    case ID_TRIG_SYNC_HIGH: control = TriggerControl::SyncHighActive; break;
    case ID_TRIG_START_STOP: control = TriggerControl::ExposureStartStop; break;
    case ID_TRIG_COMBINED: control = TriggerControl::Combined; break;
    default: break;
    }
    // A radio button sends its event only when it becomes selected, so IsChecked is true for those
    // controls.
    word_ = rules_.apply(word_, control, event.IsChecked());
    // The check boxes and radio buttons are not refreshed from the new word; only the diagram
    // follows it.
    diagram_->setWord(word_);
}

}  // namespace kvremote
