// LUTConfigDialog ("Configure LUT"): the LUT editor of one camera. The curve is
// shaped on the canvas in Free or Spline mode, kept in spline sets or LUT
// files, and sent to or received from the camera's LUT RAM and EEPROM slots.
// The work itself is done by lut_transfer.h and the canvas rules; the dialog
// wires controls to it.
#pragma once

#include "kvcam.h"
#include "lut_geometry.h"
#include "lut_model.h"
#include "prompt.h"
#include "shell.h"

#include <wx/dialog.h>

#include <functional>
#include <string>

class wxChoice;
class wxComboBox;
class wxRadioBox;
class wxTextCtrl;
class wxButton;

namespace kvremote {

class LUTCanvas;

// Control ids.
enum {
    ID_LUT_SEND = 10000,
    ID_LUT_RECEIVE = 10001,
    ID_LUT_TARGET = 10002,
    ID_LUT_SETS = 10003,
    ID_LUT_LOAD_FILE = 10004,
    ID_LUT_SAVE = 10005,
    ID_LUT_DELETE = 10006,
    ID_LUT_CURVE_TYPE = 10007,
    ID_LUT_DEPTH = 10008,
    ID_LUT_CANVAS = 10009,
};

class LUTConfigDialog : public wxDialog {
public:
    // Opens the editor for `cam` (flag 0x4 is set while it is open). `shell`
    // carries status and errors, `prompt` the file dialogs and messages;
    // `selectLUTMode` selects "LUT mode" in the camera's parameter dialog when
    // a Send to RAM switches the camera into it (may be empty).
    LUTConfigDialog(wxWindow *parent, KVCam &cam, Shell &shell, Prompt &prompt,
                    std::function<void()> selectLUTMode = {});
    ~LUTConfigDialog() override;

    LUTCanvas *canvas() const { return canvas_; }
    const kvlut::LUTGeometry &geometry() const { return geometry_; }
    // The set name Save and Delete act on.
    const std::string &setName() const { return setName_; }

    // Sets the canvas's curve type, the radio box (unless it reported the
    // change), the enabled controls, and repaints.
    void switchCurveType(kvlut::CurveType type, bool fromRadio = false);

    // The button actions, callable directly.
    void send();
    void receive();
    void loadFromFile();
    void save();
    void deleteSet();
    void selectSet(int index);

private:
    void build();
    void applyEnabling();
    void onButton(wxCommandEvent &event);
    void onCurveType(wxCommandEvent &event);
    void onSetSelected(wxCommandEvent &event);
    void onSetText(wxCommandEvent &event);
    void onClose(wxCloseEvent &event);

    KVCam &cam_;
    Shell &shell_;
    Prompt &prompt_;
    std::function<void()> selectLUTMode_;
    kvlut::LUTGeometry geometry_;
    bool hasLUT_ = false;
    std::string setName_;

    LUTCanvas *canvas_ = nullptr;
    wxComboBox *sets_ = nullptr;
    wxRadioBox *curveType_ = nullptr;
    wxChoice *target_ = nullptr;
    wxTextCtrl *depth_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace kvremote
