// CalibrationDialog ("QS-D1024 Calibration"): the camera's eight reference
// voltages, the "High Gain" and "Skim" boxes, and "Set Voltages", "Restore
// from EEPROM", "Store in EEPROM". Modal; it works on the current camera and
// reloads the stored voltages as it opens. The rules are in calibration.h.
#pragma once

#include "calibration.h"

#include <wx/dialog.h>

#include <array>

class wxCheckBox;

namespace kvremote {

class KVMain;
class VoltageControl;

inline constexpr const char *kCalibrationTitle = "QS-D1024 Calibration";

class CalibrationDialog : public wxDialog {
public:
    explicit CalibrationDialog(KVMain &frame);

    VoltageControl *voltage(int id) const;
    wxCheckBox *highGainBox() const { return highGain_; }
    wxCheckBox *skimBox() const { return skim_; }

    // The three buttons' actions.
    void setVoltages();
    void restoreFromEeprom();
    void storeInEeprom();

private:
    CalibrationState state() const;
    CalibrationEnv env() const;
    void onControl(wxCommandEvent &event);
    void onSetVoltages(wxCommandEvent &event);
    void onRestore(wxCommandEvent &event);
    void onStore(wxCommandEvent &event);

    KVMain &frame_;
    std::array<VoltageControl *, kCalibrationVoltages> voltages_{};
    wxCheckBox *highGain_;
    wxCheckBox *skim_;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace kvremote
