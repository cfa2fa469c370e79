// ParameterDialog: the modeless dialog in which the operator changes the
// settings of one open camera. Pages "Exposure/Trigger", "Window",
// "Characteristics", "VurIza/Skim" (and a special page for some cameras);
// below them "Reset to Defaults", "Store in EEPROM", "Factory Reset" and the
// frame rate. The dialog moves values between its controls and the
// parameter rules (remote/camera/parameter_rules.h), which talk to the camera.
//
// While it is open the camera carries flag 0x2; closing it stores its position
// for the port and clears the flag.
#pragma once

#include "parameter_parts.h"
#include "parameter_rules.h"

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxNotebook;
class wxRadioBox;
class wxSpinCtrl;
class wxSpinEvent;
class wxTextCtrl;

namespace kvremote {

class KVCam;
class KVMain;
class ValueSlider;

enum : int {
    ID_PAR_SYNC = 10024,
    ID_PAR_ADVANCED = 10025,
    ID_PAR_CFR = 10026,
    ID_PAR_LINE_PAUSE = 10027,
    ID_PAR_EXPOSURE = 10028,
    ID_PAR_FRAME_TIME = 10029,
    ID_PAR_VURIZA = 10030,
    ID_PAR_LL1 = 10031,
    ID_PAR_LL2 = 10032,
    ID_PAR_COMP = 10033,
    ID_PAR_SKIM = 10034,
    ID_PAR_SKIMMING = 10035,
    ID_PAR_WINDOW = 10036,
    ID_PAR_MROI = 10037,
    ID_PAR_X = 10038,
    ID_PAR_WIDTH = 10039,
    ID_PAR_Y = 10040,
    ID_PAR_HEIGHT = 10041,
    ID_PAR_SET_WINDOW = 10042,
    ID_PAR_LINE_HOPPING = 10043,
    ID_PAR_HIGH_GAIN = 10044,
    ID_PAR_RESOLUTION = 10045,
    ID_PAR_LUT_SLOT = 10047,
    ID_PAR_EDIT_LUT = 10048,
    ID_PAR_NOTEBOOK = 10052,
    ID_PAR_RESET = 10053,
    ID_PAR_STORE = 10054,
    ID_PAR_FACTORY = 10055,
    ID_PAR_GAIN_R = 10077,
    ID_PAR_GAIN_G1 = 10078,
    ID_PAR_GAIN_G2 = 10079,
    ID_PAR_GAIN_B = 10080,
    ID_PAR_FAST = 10081,
    ID_PAR_COLOUR_BOX = 10082,
};

class ParameterDialog : public wxDialog {
public:
    // Builds the pages for `cam` and loads every control from the camera.
    ParameterDialog(KVMain *frame, KVCam &cam, const std::string &port);
    ~ParameterDialog() override;

    // The configuration path of the dialog position for `port`.
    static std::string positionPath(const std::string &port);
    // Moves the dialog to the position stored for its port, if both keys exist.
    void restorePosition();

    // Selects "LUT mode" in "Resol. mode" and writes it to the camera, as if
    // chosen by hand (the LUT editor does this when it sends a LUT to RAM).
    // False when the camera offers no LUT mode.
    bool selectLutMode();

    KVCam &camera() { return cam_; }
    wxButton *editLutButton() const { return editLut_; }
    wxNotebook *notebook() const { return notebook_; }
    // What the dialog offers for its camera.
    const ParameterParts &parts() const { return parts_; }

private:
    void buildExposurePage();
    void buildWindowPage();
    void buildCharacteristicsPage();
    void buildVurIzaPage();
    void buildSpecialPage();
    void loadControls();
    void showTiming(const Timing &t);
    void showWindow(const WOI &w);
    void updateSliderEnabling(bool enabled);

    void onSync(wxCommandEvent &);
    void onAdvanced(wxCommandEvent &);
    void onFrameRule(wxCommandEvent &);
    void onLinePause(wxCommandEvent &);
    void onLinePauseSpin(wxSpinEvent &);
    void onExposure(wxCommandEvent &);
    void onVurIza(wxCommandEvent &);
    void onSkim(wxCommandEvent &);
    void onSkimming(wxCommandEvent &);
    void onWindowChoice(wxCommandEvent &);
    void onMroi(wxCommandEvent &);
    void onWindowField(wxSpinEvent &);
    void onSetWindow(wxCommandEvent &);
    void onLineHopping(wxSpinEvent &);
    void onHighGain(wxCommandEvent &);
    void onResolution(wxCommandEvent &);
    void onLutSlot(wxSpinEvent &);
    void onFast(wxCommandEvent &);
    void onColourGain(wxCommandEvent &);
    void onReset(wxCommandEvent &);
    void onStore(wxCommandEvent &);
    void onFactory(wxCommandEvent &);
    void onCloseButton(wxCommandEvent &);
    void onClose(wxCloseEvent &);

    KVMain *frame_;
    KVCam &cam_;
    std::string port_;
    ParameterRules rules_;
    ParameterState state_;
    ParameterParts parts_;

    wxNotebook *notebook_ = nullptr;
    wxRadioBox *sync_ = nullptr;
    wxButton *advanced_ = nullptr;
    wxButton *factory_ = nullptr;
    wxCheckBox *cfr_ = nullptr;
    wxSpinCtrl *linePause_ = nullptr;
    wxTextCtrl *exposure_ = nullptr;
    wxTextCtrl *frameTime_ = nullptr;
    wxRadioBox *vurIza_ = nullptr;
    ValueSlider *ll1_ = nullptr;
    ValueSlider *ll2_ = nullptr;
    ValueSlider *comp_ = nullptr;
    wxCheckBox *skim_ = nullptr;
    ValueSlider *skimming_ = nullptr;
    wxChoice *window_ = nullptr;
    wxCheckBox *mroi_ = nullptr;
    wxSpinCtrl *x_ = nullptr;
    wxSpinCtrl *width_ = nullptr;
    wxSpinCtrl *y_ = nullptr;
    wxSpinCtrl *height_ = nullptr;
    wxSpinCtrl *lineHopping_ = nullptr;
    wxCheckBox *highGain_ = nullptr;
    wxChoice *resolution_ = nullptr;
    wxSpinCtrl *lutSlot_ = nullptr;
    wxButton *editLut_ = nullptr;
    wxCheckBox *fast_ = nullptr;
    std::vector<ValueSlider *> gains_;
    wxTextCtrl *frameRate_ = nullptr;
};

}  // namespace kvremote
