/*
 * Builds a voltage control's row of caption, volts field, two spin buttons and hex field, and
 * routes their events into one DAC word held in the public member code. Typed volts go through
 * voltsToCode, typed hex through parseCode, and spin clicks add a fixed step. Each of these paths
 * ends in changed(), which clamps the word into [min_, max_], rewrites both fields from it and
 * sends a button event to the parent. The owner may also set code or vref directly and call
 * refresh(), which shows them without notifying anyone.
 */
#include "voltage_control.h"

#include "accessible_name.h"
#include "log.h"

#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace kvremote {

namespace {
// The spin buttons only say "up" or "down": they sit in the middle of a wide
// range and go back there after each step, so they never stop at an end.
constexpr int kSpinRest = 0;
constexpr int kSpinReach = 1000000;
}  // namespace

// Enter in either field and either direction of either spin button reach their handlers by child
// id. Up and down share one handler per button, which tells them apart by the event type.
wxBEGIN_EVENT_TABLE(VoltageControl, wxPanel)
    EVT_TEXT_ENTER(ID_VC_VOLTS, VoltageControl::onVoltsEnter)
    EVT_TEXT_ENTER(ID_VC_HEX, VoltageControl::onHexEnter)
    EVT_SPIN_UP(ID_VC_COARSE, VoltageControl::onCoarse)
    EVT_SPIN_DOWN(ID_VC_COARSE, VoltageControl::onCoarse)
    EVT_SPIN_UP(ID_VC_FINE, VoltageControl::onFine)
    EVT_SPIN_DOWN(ID_VC_FINE, VoltageControl::onFine)
wxEND_EVENT_TABLE()

VoltageControl::VoltageControl(wxWindow *parent, wxWindowID id, const wxString &label, const wxPoint &pos,
                               const wxSize &size, long style)
    : wxPanel(parent, id, pos, size, style, label) {
    caption_ = new wxStaticText(this, ID_VC_CAPTION, label);
    volts_ = new wxTextCtrl(this, ID_VC_VOLTS, wxEmptyString, wxDefaultPosition, wxSize(70, -1), wxTE_PROCESS_ENTER);
    coarse_ = new wxSpinButton(this, ID_VC_COARSE, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    fine_ = new wxSpinButton(this, ID_VC_FINE, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    hex_ = new wxTextCtrl(this, ID_VC_HEX, wxEmptyString, wxDefaultPosition, wxSize(80, -1), wxTE_PROCESS_ENTER);
    coarse_->SetToolTip("Coarse: 8 DAC steps");
    fine_->SetToolTip("Fine: 1 DAC step");
    // Both buttons start at rest, and the handlers put them back there after every click.
    for (wxSpinButton *s : {coarse_, fine_}) {
        s->SetRange(-kSpinReach, kSpinReach);
        s->SetValue(kSpinRest);
    }
    // Eight controls share the field labels: each field's name starts with
    // the control's caption ("VB1 [Volts]", "VB1 Hex").
    const std::string caption = label.utf8_string();
    // setAccessibleName takes UTF-8, hence the conversion of the wxString caption above.
    setAccessibleName(volts_, caption + " [Volts]");
    setAccessibleName(hex_, caption + " Hex");
    setAccessibleName(coarse_, caption + " coarse step");
    setAccessibleName(fine_, caption + " fine step");

    auto *row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(caption_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    row->AddStretchSpacer();
    row->Add(new wxStaticText(this, wxID_ANY, "[Volts]:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(volts_, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(coarse_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    row->Add(fine_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    row->Add(new wxStaticText(this, wxID_ANY, "Hex:"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    row->Add(hex_, 0, wxALIGN_CENTER_VERTICAL);
    SetSizerAndFit(row);
    // Shows the initial word before any owner has set it: with code 0 and Vref 1.25 the fields
    // read "0.08" and "0x0000".
    refresh();
}

wxString VoltageControl::label() const { return caption_->GetLabel(); }

// Only stores the limits: the word is neither clamped nor redrawn until the next refresh or
// change.
void VoltageControl::setRange(long minimum, long maximum) {
    min_ = minimum;
    max_ = maximum;
}

void VoltageControl::refresh() {
    // The word itself is clamped, not only its display, so an out-of-range value that the owner
    // wrote is corrected in code.
    code = clampCode(code, min_, max_);
    volts_->ChangeValue(formatVolts(codeToVolts(code, vref)));
    hex_->ChangeValue(formatCode(code));
}

void VoltageControl::spin(long step) {
    // The step is added to the clamped word and then clamped again by changed(). At max_ 0xFFC0, a
    // coarse step up gives 0x101C0, which refresh brings back to 0xFFC0.
    code = clampCode(code, min_, max_) + step;
    changed();
}

void VoltageControl::onVoltsEnter(wxCommandEvent &) {
    // An unreadable entry keeps the old word but still goes through changed(), so the field is
    // rewritten from the word and the parent is notified anyway.
    if (auto volts = parseVolts(volts_->GetValue().utf8_string()))
        code = voltsToCode(*volts, vref);
    else
        logError("Illegal input, should be float");
    changed();
}

void VoltageControl::onHexEnter(wxCommandEvent &) {
    if (auto value = parseCode(hex_->GetValue().utf8_string()))
        code = *value;
    else
        logError("Illegal input, should be int");
    changed();
}

void VoltageControl::onCoarse(wxSpinEvent &event) {
    coarse_->SetValue(kSpinRest);
    // The button's own value is discarded: only the event type decides the direction, and each
    // click moves by exactly kCoarseStep, 0x200 or eight DAC values.
    spin(event.GetEventType() == wxEVT_SPIN_UP ? kCoarseStep : -kCoarseStep);
}

void VoltageControl::onFine(wxSpinEvent &event) {
    fine_->SetValue(kSpinRest);
    spin(event.GetEventType() == wxEVT_SPIN_UP ? kFineStep : -kFineStep);
}

// Every edit passes through here, fields first and then the parent, so a parent handler that reads
// code sees the clamped word.
void VoltageControl::changed() {
    refresh();
    notify();
}

// Reaches the parent as a button click with this control's id; an event the parent does not handle
// is dropped without any message.
void VoltageControl::notify() {
    if (GetParent() == nullptr) return;
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    GetParent()->GetEventHandler()->ProcessEvent(event);
}

}  // namespace kvremote
