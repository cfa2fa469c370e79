// VoltageControl: one reference voltage of the camera as a DAC word, shown in
// volts and in hex, with coarse (8 DAC steps) and fine (1 DAC step) spin
// buttons. Every change is clamped into the range and then reported to the
// parent as a button-click command event carrying this control's window id,
// so a dialog's event table treats the control like a button.
#pragma once

#include "voltage_math.h"

#include <wx/panel.h>

class wxSpinButton;
class wxSpinEvent;
class wxStaticText;
class wxTextCtrl;

namespace kvremote {

enum : int {
    ID_VC_CAPTION = 10000,
    ID_VC_VOLTS = 10002,
    ID_VC_COARSE = 10003,
    ID_VC_FINE = 10004,
    ID_VC_HEX = 10006,
};

class VoltageControl : public wxPanel {
public:
    VoltageControl(wxWindow *parent, wxWindowID id, const wxString &label, const wxPoint &pos = wxDefaultPosition,
                   const wxSize &size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // The owner reads and writes the word and the reference directly, then
    // calls refresh() to show them.
    long code = 0;
    float vref = kDefaultVref;

    void setRange(long minimum, long maximum);
    long minimum() const { return min_; }
    long maximum() const { return max_; }
    // Clamps the word into the range and shows volts and hex.
    void refresh();

    wxString label() const;
    wxTextCtrl *voltsField() const { return volts_; }
    wxTextCtrl *hexField() const { return hex_; }
    wxSpinButton *coarseSpin() const { return coarse_; }
    wxSpinButton *fineSpin() const { return fine_; }

    // The spin buttons' actions, as their events run them.
    void spin(long step);

private:
    void onVoltsEnter(wxCommandEvent &event);
    void onHexEnter(wxCommandEvent &event);
    void onCoarse(wxSpinEvent &event);
    void onFine(wxSpinEvent &event);
    void changed();
    void notify();

    wxStaticText *caption_;
    wxTextCtrl *volts_;
    wxTextCtrl *hex_;
    wxSpinButton *coarse_;
    wxSpinButton *fine_;
    long min_ = kVoltageCodeMin;
    long max_ = kVoltageCodeMax;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace kvremote
