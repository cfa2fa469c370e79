/*
 * LUT editor dialog for one camera. The constructor builds the controls and sets kCamLutEditorOpen
 * on the camera. It then reads the LUT geometry, sets up the canvas, fills the set list from
 * SplineSetStore and the target list from targetChoices, and starts in Spline mode. The destructor
 * and onClose clear the flag. The buttons call send, receive, loadFromFile, save and deleteSet,
 * which apply the lut_transfer functions to the canvas model. applyEnabling takes every control's
 * enabled state from editorControls, for the current curve type and hasLUT_. setName_ follows both
 * picks from the set list and typed text, and Save and Delete act on that name.
 */
#include "lut_config_dialog.h"

#include "accessible_name.h"
#include "hex_file.h"
#include "log.h"
#include "lut_canvas.h"
#include "lut_transfer.h"
#include "spline_set_store.h"
#include "stored_sets.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/progdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

namespace kvremote {

namespace {

// UTF-8 conversions between std::string and wxString, used for every label and name crossing the
// toolkit.
wxString wx(const std::string &s) { return wxString::FromUTF8(s.c_str()); }
std::string utf8(const wxString &s) { return std::string(s.utf8_str()); }

// The transfer's progress dialog: counts entries, has an abort button and
// shows elapsed, estimated and remaining time.
class TransferProgressDialog : public TransferProgress {
public:
    // Holds at most one progress window at a time. The destructor ends it, so the window never
    // outlives this object.
    explicit TransferProgressDialog(wxWindow *parent) : parent_(parent) {}
    ~TransferProgressDialog() override { end(); }
    void begin(const std::string &title, const std::string &message, int maximum) override {
        // Any previous window is ended first. A maximum of 0 or below becomes 1, so the progress
        // window always gets a positive range.
        end();
        maximum_ = maximum > 0 ? maximum : 1;
        dialog_ = new wxProgressDialog(wx(title), wx(message), maximum_, parent_,
                                       wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME |
                                           wxPD_ESTIMATED_TIME | wxPD_REMAINING_TIME);
    }
    int update(int value) override {
        if (dialog_ == nullptr) return 0;
        // The dialog hides itself at its maximum; the transfer ends it.
        return dialog_->Update(std::min(value, maximum_ - 1)) ? 0 : 1;
    }
    void end() override {
        if (dialog_ == nullptr) return;
        // Top-level windows are closed with Destroy, not delete, so the toolkit frees them once
        // pending events are handled.
        dialog_->Destroy();
        dialog_ = nullptr;
    }

private:
    wxWindow *parent_;
    wxProgressDialog *dialog_ = nullptr;
    int maximum_ = 1;
};

}  // namespace

wxBEGIN_EVENT_TABLE(LUTConfigDialog, wxDialog)
    EVT_BUTTON(ID_LUT_SEND, LUTConfigDialog::onButton)
    EVT_BUTTON(ID_LUT_RECEIVE, LUTConfigDialog::onButton)
    EVT_BUTTON(ID_LUT_LOAD_FILE, LUTConfigDialog::onButton)
    EVT_BUTTON(ID_LUT_SAVE, LUTConfigDialog::onButton)
    EVT_BUTTON(ID_LUT_DELETE, LUTConfigDialog::onButton)
    EVT_RADIOBOX(ID_LUT_CURVE_TYPE, LUTConfigDialog::onCurveType)
    EVT_COMBOBOX(ID_LUT_SETS, LUTConfigDialog::onSetSelected)
    EVT_TEXT(ID_LUT_SETS, LUTConfigDialog::onSetText)
    EVT_CLOSE(LUTConfigDialog::onClose)
wxEND_EVENT_TABLE()

LUTConfigDialog::LUTConfigDialog(wxWindow *parent, KVCam &cam, Shell &shell, Prompt &prompt,
                                 std::function<void()> selectLUTMode)
    : wxDialog(parent, wxID_ANY, "Configure LUT", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      cam_(cam), shell_(shell), prompt_(prompt), selectLUTMode_(std::move(selectLUTMode)) {
    // The controls must exist before anything below fills or enables them.
    build();
    if (parent != nullptr) Move(parent->GetPosition() + wxPoint(50, 50));
    setName_.clear();
    // Marks the camera as having an open editor. The mark is cleared in onClose and again in the
    // destructor.
    cam_.setFlags(kCamLutEditorOpen);

    geometry_ = readLUTGeometry(cam_);
    // InitLUT runs only when editorHasLUT accepts the geometry. If either check fails, hasLUT_
    // stays false and every action that needs a LUT returns early.
    hasLUT_ = editorHasLUT(geometry_) && canvas_->InitLUT(geometry_.entries());
    // ChangeValue sets the text without sending a text event.
    if (hasLUT_) depth_->ChangeValue(wx(depthText(geometry_)));

    sets_->Clear();
    // A temporary store over the model's points is built only to list the saved set names.
    for (const std::string &name : SplineSetStore(kvlut::kEditorPoints, canvas_->model().pointArray()).ListSets())
        sets_->Append(wx(name));
    // Index 0 is the entry that save treats as the default and that deleteSet refuses to remove.
    sets_->SetSelection(0);

    target_->Clear();
    // Without a LUT, targetChoices gets 0 slots.
    for (const std::string &item : targetChoices(hasLUT_ ? geometry_.slots : 0)) target_->Append(wx(item));
    target_->SetSelection(0);

    FindWindow(ID_LUT_LOAD_FILE)->Disable();
    // Also puts the radio box on Spline and applies the enabling rules for that mode.
    switchCurveType(kvlut::CurveType::Spline);
}

LUTConfigDialog::~LUTConfigDialog() { cam_.clearFlags(kCamLutEditorOpen); }

void LUTConfigDialog::build() {
    auto *top = new wxBoxSizer(wxVERTICAL);

    auto *camBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Camera LUT control");
    auto *send = new wxButton(camBox->GetStaticBox(), ID_LUT_SEND, "Send");
    send->SetToolTip("Send LUT to camera");
    auto *receive = new wxButton(camBox->GetStaticBox(), ID_LUT_RECEIVE, "Receive");
    receive->SetToolTip("Receive LUT from camera");
    // Initial target list; the constructor replaces it with targetChoices.
    const wxString targets[] = {"RAM", "EEPROM 0", "EEPROM 1", "EEPROM 2", "EEPROM 3"};
    target_ = new wxChoice(camBox->GetStaticBox(), ID_LUT_TARGET, wxDefaultPosition, wxDefaultSize, 5, targets);
    setAccessibleName(target_, "LUT target");
    camBox->Add(send, 0, wxALL, 4);
    camBox->Add(receive, 0, wxALL, 4);
    camBox->Add(target_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    top->Add(camBox, 0, wxEXPAND | wxALL, 6);

    auto *setBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "LUT spline sets");
    sets_ = new wxComboBox(setBox->GetStaticBox(), ID_LUT_SETS, "", wxDefaultPosition, wxSize(140, -1));
    sets_->SetToolTip("Spline set managing");
    setAccessibleName(sets_, "Spline set");
    auto *load = new wxButton(setBox->GetStaticBox(), ID_LUT_LOAD_FILE, "Load from file");
    load->SetToolTip("Load LUT from file");
    auto *saveButton = new wxButton(setBox->GetStaticBox(), ID_LUT_SAVE, "Save");
    saveButton->SetToolTip("Save current LUT to file or set");
    auto *remove = new wxButton(setBox->GetStaticBox(), ID_LUT_DELETE, "Delete");
    remove->SetToolTip("Delete a set");
    setBox->Add(sets_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    setBox->Add(load, 0, wxALL, 4);
    setBox->Add(saveButton, 0, wxALL, 4);
    setBox->Add(remove, 0, wxALL, 4);
    top->Add(setBox, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

    auto *editBox = new wxStaticBoxSizer(wxVERTICAL, this, "LUT editor");
    auto *row = new wxBoxSizer(wxHORIZONTAL);
    // This order must match the CurveType values, because switchCurveType casts the type to a
    // radio index and onCurveType maps 0 to Free.
    const wxString types[] = {"Free (File)", "Spline"};
    curveType_ = new wxRadioBox(editBox->GetStaticBox(), ID_LUT_CURVE_TYPE, "Curve type", wxDefaultPosition,
                                wxDefaultSize, 2, types, 2, wxRA_SPECIFY_COLS);
    curveType_->SetToolTip("LUT curve mode");
    depth_ = new wxTextCtrl(editBox->GetStaticBox(), ID_LUT_DEPTH, "", wxDefaultPosition, wxSize(170, -1),
                            wxTE_READONLY);
    depth_->SetToolTip("The LUT bit depth and size");
    setAccessibleName(depth_, "Depth");
    row->Add(curveType_, 0, wxALL, 4);
    row->Add(depth_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    editBox->Add(row, 0, wxEXPAND);
    canvas_ = new LUTCanvas(editBox->GetStaticBox(), ID_LUT_CANVAS);
    setAccessibleName(canvas_, "LUT curve");
    editBox->Add(canvas_, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 4);
    top->Add(editBox, 0, wxEXPAND | wxALL, 6);

    SetSizerAndFit(top);
}

void LUTConfigDialog::switchCurveType(kvlut::CurveType type, bool fromRadio) {
    canvas_->setCurveType(type);
    // When the radio box itself reported the change, it is not set again.
    if (!fromRadio) curveType_->SetSelection(static_cast<int>(type));
    applyEnabling();
    canvas_->Refresh();
}

void LUTConfigDialog::applyEnabling() {
    EditorControls c = editorControls(canvas_->model().curveType(), hasLUT_);
    FindWindow(ID_LUT_SEND)->Enable(c.send);
    FindWindow(ID_LUT_RECEIVE)->Enable(c.receive);
    target_->Enable(c.target);
    FindWindow(ID_LUT_LOAD_FILE)->Enable(c.load);
    FindWindow(ID_LUT_SAVE)->Enable(c.save);
    FindWindow(ID_LUT_DELETE)->Enable(c.remove);
    sets_->Enable(c.sets);
    // Switching mode is only possible with a LUT.
    curveType_->Enable(hasLUT_);
}

void LUTConfigDialog::send() {
    if (!hasLUT_) return;
    TransferProgressDialog progress(this);
    // The target is the selected index in the target list. selectLUTMode_ goes along so that a
    // Send to RAM can select the matching mode in the parameter dialog.
    sendLUT(cam_, canvas_->model(), target_->GetSelection(), progress, shell_, selectLUTMode_);
    // Closes the progress window before the repaint. The destructor would end it as well.
    progress.end();
    canvas_->Refresh();
}

void LUTConfigDialog::receive() {
    if (!hasLUT_) return;
    TransferProgressDialog progress(this);
    receiveLUT(cam_, canvas_->model(), target_->GetSelection(), progress, shell_);
    progress.end();
    // The received LUT is shown as a Free curve.
    switchCurveType(kvlut::CurveType::Free);
}

void LUTConfigDialog::loadFromFile() {
    if (!hasLUT_) return;
    std::string path = prompt_.openFileName("Open HEX file", kvhex::kHexWildcard);
    // An empty path from the file prompt ends the action with nothing loaded.
    if (path.empty()) return;
    // Only a result of 0 switches to Free mode; any other result leaves the editor as it was.
    if (loadLUTFile(canvas_->model(), path, prompt_) == 0) switchCurveType(kvlut::CurveType::Free);
}

void LUTConfigDialog::save() {
    if (!hasLUT_) return;
    // A typed name has no selection and counts as a set, as any entry but "(default)" does.
    if (canvas_->model().curveType() == kvlut::CurveType::Spline && sets_->GetSelection() != 0) {
        if (setName_ == kvlut::kDefaultSetName) {
            logError("Can not overwrite default entries");
            return;
        }
        auto &model = canvas_->model();
        // The name is added to the list only if the store saved it and the list does not already
        // hold it; the search is case-sensitive.
        if (SplineSetStore(model.pointCount(), model.pointArray()).Save(setName_) &&
            sets_->FindString(wx(setName_), true) == wxNOT_FOUND)
            sets_->Append(wx(setName_));
        return;
    }
    // In Free mode, or with index 0 selected, Save writes a HEX file instead.
    std::string path = prompt_.saveFileName("Save HEX file", "", kvhex::kHexWildcard);
    if (path.empty()) return;
    saveLUTFile(canvas_->model(), path, prompt_);
}

void LUTConfigDialog::deleteSet() {
    int selection = sets_->GetSelection();
    // With no selection or the default entry selected, nothing is deleted.
    if (selection <= 0) return;
    auto &model = canvas_->model();
    // The store deletes by setName_ while the list deletes by index; selectSet keeps the two in
    // step.
    SplineSetStore(model.pointCount(), model.pointArray()).Delete(setName_);
    sets_->Delete(static_cast<unsigned>(selection));
}

void LUTConfigDialog::selectSet(int index) {
    // Indices outside the list are ignored.
    if (index < 0 || static_cast<unsigned>(index) >= sets_->GetCount()) return;
    // The name comes from the selection itself: not every toolkit sends a text
    // event when an entry is picked from the list.
    setName_ = utf8(sets_->GetString(static_cast<unsigned>(index)));
    // The name is recorded even without a LUT, but the points are loaded only when there is one.
    if (!hasLUT_) return;
    selectSplineSet(canvas_->model(), index, setName_);
    // The points were replaced, so the handles are moved onto them before the repaint.
    canvas_->placeHandles();
    canvas_->Refresh();
}

void LUTConfigDialog::onButton(wxCommandEvent &event) {
    switch (event.GetId()) {
    case ID_LUT_SEND: send(); break;
    case ID_LUT_RECEIVE: receive(); break;
    case ID_LUT_LOAD_FILE: loadFromFile(); break;
    case ID_LUT_SAVE: save(); break;
    case ID_LUT_DELETE: deleteSet(); break;
    default: break;
    }
}

void LUTConfigDialog::onCurveType(wxCommandEvent &event) {
    // Passes true so switchCurveType leaves the radio box alone.
    switchCurveType(event.GetSelection() == 0 ? kvlut::CurveType::Free : kvlut::CurveType::Spline, true);
}

void LUTConfigDialog::onSetSelected(wxCommandEvent &event) { selectSet(event.GetSelection()); }

// Every change to the text, including each typed character, updates the name Save and Delete use.
void LUTConfigDialog::onSetText(wxCommandEvent &event) { setName_ = utf8(event.GetString()); }

void LUTConfigDialog::onClose(wxCloseEvent &) {
    cam_.clearFlags(kCamLutEditorOpen);
    // The dialog is modeless and created with new by its opener, so closing destroys it instead of
    // hiding it.
    Destroy();
}

}  // namespace kvremote
