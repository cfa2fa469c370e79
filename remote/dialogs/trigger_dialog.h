// TriggerDialog ("Extended Triggering Modes"): the camera's trigger mode word
// as check boxes and radio buttons, written to the camera after every change,
// with a timing diagram of the chosen mode. Modal; opened by "Advanced..."
// of the parameter dialog.
#pragma once

#include "trigger_rules.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxRadioButton;

namespace kvremote {

class KVCam;
class Shell;
class TriggerDiagram;

enum : int {
    ID_TRIG_SLAVE = 10015,
    ID_TRIG_SYNC_HIGH = 10016,
    ID_TRIG_PROGRAMMED = 10018,
    ID_TRIG_START_STOP = 10020,
    ID_TRIG_COMBINED = 10021,
    ID_TRIG_CLOSE = 10023,
};

inline constexpr const char *kTriggerNote =
    "The blue bar denotes the effective shutter exposure (with a delay of one pixel clock cycle).\n"
    "Please note that the VurIza functionality is restricted with some of these modes.\n"
    "See KVRemote Help for more information.\n";

class TriggerDialog : public wxDialog {
public:
    TriggerDialog(wxWindow *parent, KVCam &cam, Shell &shell);
    uint32_t word() const { return word_; }

private:
    void show();
    void onControl(wxCommandEvent &event);

    TriggerRules rules_;
    uint32_t word_ = 0;
    wxCheckBox *slave_;
    wxCheckBox *syncHigh_;
    wxRadioButton *programmed_;
    wxRadioButton *startStop_;
    wxRadioButton *combined_;
    TriggerDiagram *diagram_;
};

}  // namespace kvremote
