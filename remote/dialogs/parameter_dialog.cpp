// ParameterDialog: building the pages, loading the controls from the camera,
// and the dialog's position per port. The event handlers are in
// parameter_dialog_events.cpp.
#include "parameter_dialog.h"

#include "accessible_name.h"
#include "app_config.h"
#include "kvcam.h"
#include "kvmain.h"
#include "lut_config_dialog.h"
#include "value_slider.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace kvremote {

namespace {

// A label in front of a control, in a two-column grid; the control gets the
// label as its accessible name.
template <typename Control>
Control *labelled(wxWindow *parent, wxFlexGridSizer *grid, const char *label, Control *control) {
    // The label goes in the left column, right-aligned; the control goes in the right column and
    // widens with it.
    grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    grid->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxEXPAND);
    setAccessibleName(control, label);
    // Returning the control lets a caller create, lay out and store it in one assignment.
    return control;
}

wxFlexGridSizer *grid() {
    // Two columns with 6 px between rows and 8 px between columns. Column 1 can grow, so the
    // controls take up the extra width.
    auto *g = new wxFlexGridSizer(2, 6, 8);
    g->AddGrowableCol(1);
    return g;
}

wxSpinCtrl *spin(wxWindow *parent, int id, int min, int max, const char *tip = nullptr) {
    // Every spin field is 130 px wide and starts at its minimum.
    auto *s = new wxSpinCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(130, -1), wxSP_ARROW_KEYS, min,
                             max, min);
    if (tip != nullptr) s->SetToolTip(tip);
    return s;
}

// The order R, G1, G2, B matches the ids in buildSpecialPage. loadControls matches the camera's
// gains to the sliders by these names.
constexpr const char *kGainNames[] = {"GainR", "GainG1", "GainG2", "GainB"};

// Type codes that get the colour-gain Special page; those in isMonoSpecialModel get a page with a
// note only.
bool isColourModel(int typeCode) { return typeCode == 19 || typeCode == 51 || typeCode == 56; }
bool isMonoSpecialModel(int typeCode) { return typeCode == 18 || typeCode == 50 || typeCode == 55; }

}  // namespace

ParameterDialog::ParameterDialog(KVMain *frame, KVCam &cam, const std::string &port)
    : wxDialog(frame, wxID_ANY, "Camera Parameters", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      frame_(frame), cam_(cam), port_(port), rules_(cam, frame->prompt(), *frame) {
    // state_ and parts_ must be ready before the pages are built, since every build function reads
    // them.
    state_ = rules_.load();
    parts_ = parameterParts(cam_, state_);

    auto *top = new wxBoxSizer(wxVERTICAL);
    notebook_ = new wxNotebook(this, ID_PAR_NOTEBOOK);
    // Page order fixes the tab indices. The Special page is added last, and only for some cameras.
    buildExposurePage();
    buildWindowPage();
    buildCharacteristicsPage();
    buildVurIzaPage();
    buildSpecialPage();
    top->Add(notebook_, 1, wxEXPAND | wxALL, 5);

    auto *bottom = new wxBoxSizer(wxHORIZONTAL);
    auto *reset = new wxButton(this, ID_PAR_RESET, "Reset to Defaults");
    reset->SetToolTip("Reset camera and load boot up values");
    auto *store = new wxButton(this, ID_PAR_STORE, "Store in EEPROM");
    store->SetToolTip("Store Settings in EEPROM as bootup defaults");
    factory_ = new wxButton(this, ID_PAR_FACTORY, "Factory Reset");
    factory_->SetToolTip("Restore factory presets from EEPROM");
    // Factory Reset is enabled only when the parameter parts allow it.
    factory_->Enable(parts_.factoryReset);
    bottom->Add(reset, 0, wxRIGHT, 5);
    bottom->Add(store, 0, wxRIGHT, 5);
    bottom->Add(factory_, 0, wxRIGHT, 5);
    top->Add(bottom, 0, wxLEFT | wxRIGHT, 5);

    auto *rateRow = new wxBoxSizer(wxHORIZONTAL);
    rateRow->Add(new wxStaticText(this, wxID_ANY, "Framerate[fps]"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    frameRate_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(100, -1), wxTE_READONLY);
    frameRate_->SetToolTip("The theoretically achieved frame rate from the camera");
    setAccessibleName(frameRate_, "Framerate[fps]");
    rateRow->Add(frameRate_, 0, wxALIGN_CENTER_VERTICAL);
    rateRow->AddStretchSpacer();
    rateRow->Add(new wxButton(this, wxID_CLOSE, "Close"), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(rateRow, 0, wxEXPAND | wxALL, 5);
    // Wide enough for every page tab to show without scroll arrows.
    top->SetMinSize(wxSize(notebook_->GetPageCount() > 4 ? 640 : 540, -1));
    SetSizerAndFit(top);

    // Handlers are bound after every control exists. Each range bind routes every id from its
    // first to its last id: LL1 to COMP, X to HEIGHT, GAIN_R to GAIN_B. Those ids must stay
    // contiguous, and any other id placed between them would also reach that handler.
    Bind(wxEVT_RADIOBOX, &ParameterDialog::onSync, this, ID_PAR_SYNC);
    Bind(wxEVT_BUTTON, &ParameterDialog::onAdvanced, this, ID_PAR_ADVANCED);
    Bind(wxEVT_CHECKBOX, &ParameterDialog::onFrameRule, this, ID_PAR_CFR);
    Bind(wxEVT_TEXT_ENTER, &ParameterDialog::onFrameRule, this, ID_PAR_FRAME_TIME);
    Bind(wxEVT_TEXT_ENTER, &ParameterDialog::onExposure, this, ID_PAR_EXPOSURE);
    Bind(wxEVT_SPINCTRL, &ParameterDialog::onLinePauseSpin, this, ID_PAR_LINE_PAUSE);
    Bind(wxEVT_RADIOBOX, &ParameterDialog::onVurIza, this, ID_PAR_VURIZA);
    Bind(wxEVT_BUTTON, &ParameterDialog::onVurIza, this, ID_PAR_LL1, ID_PAR_COMP);
    Bind(wxEVT_CHECKBOX, &ParameterDialog::onSkim, this, ID_PAR_SKIM);
    Bind(wxEVT_BUTTON, &ParameterDialog::onSkimming, this, ID_PAR_SKIMMING);
    Bind(wxEVT_CHOICE, &ParameterDialog::onWindowChoice, this, ID_PAR_WINDOW);
    Bind(wxEVT_CHECKBOX, &ParameterDialog::onMroi, this, ID_PAR_MROI);
    Bind(wxEVT_SPINCTRL, &ParameterDialog::onWindowField, this, ID_PAR_X, ID_PAR_HEIGHT);
    Bind(wxEVT_BUTTON, &ParameterDialog::onSetWindow, this, ID_PAR_SET_WINDOW);
    Bind(wxEVT_SPINCTRL, &ParameterDialog::onLineHopping, this, ID_PAR_LINE_HOPPING);
    Bind(wxEVT_CHECKBOX, &ParameterDialog::onHighGain, this, ID_PAR_HIGH_GAIN);
    Bind(wxEVT_CHOICE, &ParameterDialog::onResolution, this, ID_PAR_RESOLUTION);
    Bind(wxEVT_SPINCTRL, &ParameterDialog::onLutSlot, this, ID_PAR_LUT_SLOT);
    // The LUT editor: modeless, closed with this dialog; a Send to RAM selects "LUT mode" here.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent &) {
        (new LUTConfigDialog(this, cam_, *frame_, frame_->prompt(), [this] { selectLutMode(); }))->Show();
    }, ID_PAR_EDIT_LUT);
    Bind(wxEVT_CHECKBOX, &ParameterDialog::onFast, this, ID_PAR_FAST);
    Bind(wxEVT_BUTTON, &ParameterDialog::onColourGain, this, ID_PAR_GAIN_R, ID_PAR_GAIN_B);
    Bind(wxEVT_BUTTON, &ParameterDialog::onReset, this, ID_PAR_RESET);
    Bind(wxEVT_BUTTON, &ParameterDialog::onStore, this, ID_PAR_STORE);
    Bind(wxEVT_BUTTON, &ParameterDialog::onFactory, this, ID_PAR_FACTORY);
    Bind(wxEVT_BUTTON, &ParameterDialog::onCloseButton, this, wxID_CLOSE);
    Bind(wxEVT_CLOSE_WINDOW, &ParameterDialog::onClose, this);

    // Runs last, once every control exists, so the controls show the camera's state as loaded.
    loadControls();
}

ParameterDialog::~ParameterDialog() = default;

void ParameterDialog::buildExposurePage() {
    auto *page = new wxPanel(notebook_);
    auto *sizer = new wxBoxSizer(wxVERTICAL);
    const wxString modes[] = {"Free Running", "Extern Sync", "Triggering"};
    // The three modes are stacked in one column. loadControls sets the selection by casting
    // state_.sync, so this order must match the sync values.
    sync_ = new wxRadioBox(page, ID_PAR_SYNC, "Triggering mode", wxDefaultPosition, wxDefaultSize, 3, modes, 1);
    sync_->SetToolTip("Triggering mode for the camera. Free running delivers consecutive images");
    advanced_ = new wxButton(page, ID_PAR_ADVANCED, "Advanced...");
    advanced_->SetToolTip("Advanced external Triggering modes");
    advanced_->Enable(parts_.advancedTrigger);
    auto *syncRow = new wxBoxSizer(wxHORIZONTAL);
    syncRow->Add(sync_, 0, wxRIGHT, 10);
    syncRow->Add(advanced_, 0, wxALIGN_BOTTOM);
    sizer->Add(syncRow, 0, wxALL, 8);

    cfr_ = new wxCheckBox(page, ID_PAR_CFR, "Constant FrameRate");
    cfr_->SetToolTip("Disabling this will deliver consecutive images");
    cfr_->Enable(parts_.constantFrameRate);
    sizer->Add(cfr_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);

    auto *g = grid();
    // Line pause accepts 0 to 255.
    linePause_ = labelled(page, g, "Line Pause",
                          spin(page, ID_PAR_LINE_PAUSE, 0, 255, "The horizontal blank value (Pause at end of a scanline)"));
    exposure_ = labelled(page, g, "ExposureTime [ms]",
                         new wxTextCtrl(page, ID_PAR_EXPOSURE, wxEmptyString, wxDefaultPosition, wxSize(130, -1),
                                        wxTE_PROCESS_ENTER));
    frameTime_ = labelled(page, g, "FrameTime [ms]",
                          new wxTextCtrl(page, ID_PAR_FRAME_TIME, wxEmptyString, wxDefaultPosition, wxSize(130, -1),
                                         wxTE_PROCESS_ENTER));
    exposure_->SetToolTip("Exposure time in milliseconds; Enter sends it to the camera");
    frameTime_->SetToolTip("Frame time in milliseconds (free running with constant frame rate); Enter sends it");
    sizer->Add(g, 0, wxEXPAND | wxALL, 8);
    page->SetSizer(sizer);
    notebook_->AddPage(page, "Exposure/Trigger");
}

void ParameterDialog::buildWindowPage() {
    auto *page = new wxPanel(notebook_);
    auto *sizer = new wxBoxSizer(wxVERTICAL);
    auto *g = grid();
    window_ = labelled(page, g, "Window", new wxChoice(page, ID_PAR_WINDOW));
    window_->Append("Main WOI");
    // Mask entries exist only when the camera reports MROI. At most 16 are listed: a mask count of
    // 20 gives "Mask 1" to "Mask 16", and 0 or below gives none.
    if (state_.mroi) {
        for (int i = 1; i <= std::min(state_.maskCount, 16); ++i) window_->Append(wxString::Format("Mask %d", i));
    }
    window_->SetSelection(0);
    // Sizes are raised to at least 1, so the ranges stay valid for a sensor of unknown size: width
    // 0 gives X 0..0 and Width 1..1.
    const int w = std::max(1, state_.sensorWidth), h = std::max(1, state_.sensorHeight);
    x_ = labelled(page, g, "X", spin(page, ID_PAR_X, 0, w - 1, "Upper left corner of the Window"));
    width_ = labelled(page, g, "Width", spin(page, ID_PAR_WIDTH, 1, w, "Window width"));
    y_ = labelled(page, g, "Y", spin(page, ID_PAR_Y, 0, h - 1, "Y of Upper left corner of the window"));
    height_ = labelled(page, g, "Height", spin(page, ID_PAR_HEIGHT, 1, h, "Window height"));
    // Line hopping shares the grid, so its field lines up with the window's.
    if (state_.lineHopping) {
        lineHopping_ = labelled(page, g, "LineHopping:",
                                spin(page, ID_PAR_LINE_HOPPING, 1, 255, "Transmit every n'th line only"));
    }
    sizer->Add(g, 0, wxEXPAND | wxALL, 8);
    sizer->Add(new wxButton(page, ID_PAR_SET_WINDOW, "Set window values"), 0, wxLEFT | wxBOTTOM, 8);
    // Like the mask entries, the MROI box exists only when the camera reports MROI.
    if (state_.mroi) {
        mroi_ = new wxCheckBox(page, ID_PAR_MROI, "Use Masks(MROI)");
        sizer->Add(mroi_, 0, wxLEFT | wxBOTTOM, 8);
    }
    page->SetSizer(sizer);
    notebook_->AddPage(page, "Window");
}

void ParameterDialog::buildCharacteristicsPage() {
    auto *page = new wxPanel(notebook_);
    auto *sizer = new wxBoxSizer(wxVERTICAL);
    highGain_ = new wxCheckBox(page, ID_PAR_HIGH_GAIN, "High Gain");
    highGain_->SetToolTip("Enable high gain on sensor");
    highGain_->Enable(parts_.highGain);
    sizer->Add(highGain_, 0, wxALL, 8);
    auto *g = grid();
    resolution_ = labelled(page, g, "Resol. mode", new wxChoice(page, ID_PAR_RESOLUTION));
    resolution_->SetToolTip("Bit depth resolution / Lookup table modes");
    // Choice indices follow state_.bitModes, which loadControls and selectLutMode use to map a
    // mode back to its index.
    for (const auto &m : state_.bitModes) resolution_->Append(wxString::FromUTF8(m.label));
    if (state_.numberOfLuts) {
        // Slots run from 0 to numberOfLuts - 1. The lower clamp keeps a count of 0 to the range
        // 0..0.
        lutSlot_ = labelled(page, g, "LUT Slot",
                            spin(page, ID_PAR_LUT_SLOT, 0, std::max(0, *state_.numberOfLuts - 1),
                                 "Number of the current on-camera LUT"));
    }
    sizer->Add(g, 0, wxEXPAND | wxALL, 8);
    if (state_.numberOfLuts) {
        editLut_ = new wxButton(page, ID_PAR_EDIT_LUT, "Edit LUT...");
        editLut_->Enable(parts_.editLut);
        sizer->Add(editLut_, 0, wxLEFT | wxBOTTOM, 8);
    }
    // The box exists whenever a fast mode value is present; its checked state comes from that
    // value in loadControls.
    if (state_.fastMode) {
        fast_ = new wxCheckBox(page, ID_PAR_FAST, "Fast (66 MHz)");
        sizer->Add(fast_, 0, wxALL, 8);
    }
    page->SetSizer(sizer);
    notebook_->AddPage(page, "Characteristics");
}

void ParameterDialog::buildVurIzaPage() {
    auto *page = new wxPanel(notebook_);
    auto *sizer = new wxBoxSizer(wxVERTICAL);
    // The note explains why the controls below are shown but disabled; they are still built,
    // because loadControls and updateSliderEnabling use them.
    if (!parts_.vurIza && !parts_.skim)
        sizer->Add(new wxStaticText(page, wxID_ANY, "Cameras of this family have neither VurIza nor skimming."), 0,
                   wxLEFT | wxRIGHT | wxTOP, 8);
    const wxString modes[] = {"Default", "Off", "VurIza2"};
    // Three columns put the modes in one row. Like sync_, the order must match the VurIzaMode
    // values.
    vurIza_ = new wxRadioBox(page, ID_PAR_VURIZA, "VurIza Control:", wxDefaultPosition, wxDefaultSize, 3, modes, 3);
    vurIza_->Enable(parts_.vurIza);
    sizer->Add(vurIza_, 0, wxALL, 8);
    ll1_ = new ValueSlider(page, ID_PAR_LL1, "LL1", 0, 100, 1);
    ll2_ = new ValueSlider(page, ID_PAR_LL2, "LL2", 0, 100, 1);
    comp_ = new ValueSlider(page, ID_PAR_COMP, "COMP", 0, 100, 1);
    for (auto *s : {ll1_, ll2_, comp_}) sizer->Add(s, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    skim_ = new wxCheckBox(page, ID_PAR_SKIM, "Skim");
    skim_->Enable(parts_.skim);
    sizer->Add(skim_, 0, wxALL, 8);
    // The skimming slider needs both a reported skim voltage and the skim part; otherwise
    // skimming_ stays null.
    if (state_.skimVoltage && parts_.skim) {
        skimming_ = new ValueSlider(page, ID_PAR_SKIMMING, "Skimming", 0, 65535, 1);
        sizer->Add(skimming_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    }
    page->SetSizer(sizer);
    notebook_->AddPage(page, "VurIza/Skim");
}

void ParameterDialog::buildSpecialPage() {
    // The page is considered only when characteristicsFlags is present with bit 0x4 set. Any type
    // code outside the two groups adds no page, leaving four.
    if (!state_.characteristicsFlags || (*state_.characteristicsFlags & 0x4) == 0) return;
    if (isColourModel(state_.typeCode)) {
        auto *page = new wxPanel(notebook_);
        auto *box = new wxStaticBoxSizer(new wxStaticBox(page, ID_PAR_COLOUR_BOX, "Color Gain Control "), wxVERTICAL);
        const int ids[] = {ID_PAR_GAIN_R, ID_PAR_GAIN_G1, ID_PAR_GAIN_G2, ID_PAR_GAIN_B};
        // gains_ is filled in kGainNames order, which loadControls depends on.
        for (int i = 0; i < 4; ++i) {
            auto *s = new ValueSlider(box->GetStaticBox(), ids[i], kGainNames[i], 0, 255, 1);
            gains_.push_back(s);
            box->Add(s, 0, wxEXPAND | wxALL, 4);
        }
        auto *sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(box, 0, wxEXPAND | wxALL, 8);
        page->SetSizer(sizer);
        notebook_->AddPage(page, "Special [QS640C]");
    } else if (isMonoSpecialModel(state_.typeCode)) {
        auto *page = new wxPanel(notebook_);
        auto *sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(page, wxID_ANY, "This camera has no further special settings."), 0, wxALL, 8);
        page->SetSizer(sizer);
        notebook_->AddPage(page, "Special [QS640]");
    }
}

void ParameterDialog::showTiming(const Timing &t) {
    // The timing texts come ready-formatted. ChangeValue fills them without raising text events.
    exposure_->ChangeValue(wxString::FromUTF8(t.exposureText));
    frameTime_->ChangeValue(wxString::FromUTF8(t.frameText));
    frameRate_->ChangeValue(wxString::FromUTF8(t.rateText));
}

void ParameterDialog::showWindow(const WOI &w) {
    x_->SetValue(w.x);
    y_->SetValue(w.y);
    // The ranges are set before the values, so a width or height beyond the old range is not
    // clamped. The largest width depends on X and the largest height on Y, through rules_.
    width_->SetRange(1, rules_.maxWidthFor(w.x));
    height_->SetRange(1, rules_.maxHeightFor(w.y));
    width_->SetValue(w.width);
    height_->SetValue(w.height);
}

// Frame time is the person's to set only when the camera paces itself at a
// constant frame rate; synced and triggered cameras take their pace from
// outside, and without constant frame rate frames follow back to back.
void ParameterDialog::updateSliderEnabling(bool) {
    // Frame time can be edited only when the camera runs free with constant frame rate and the
    // parts allow it.
    const bool paced = sync_->GetSelection() == static_cast<int>(SyncChoice::FreeRunning) && cfr_->GetValue();
    frameTime_->Enable(paced && parts_.frameTime);
    // LL1, LL2 and COMP are active only in VurIza2 mode, and only when the camera has VurIza.
    const bool vuriza2 = parts_.vurIza && vurIza_->GetSelection() == static_cast<int>(VurIzaMode::VurIza2);
    for (auto *s : {ll1_, ll2_, comp_}) s->Enable(vuriza2);
}

void ParameterDialog::loadControls() {
    showTiming(state_.timing);
    sync_->SetSelection(static_cast<int>(state_.sync));
    cfr_->SetValue(state_.constantFrameRate);
    // Without a line pause value the field keeps its current value and is disabled.
    if (state_.linePause) linePause_->SetValue(*state_.linePause);
    linePause_->Enable(state_.linePause.has_value());
    showWindow(state_.window);
    if (mroi_ != nullptr) mroi_->SetValue(state_.mroi.value_or(0) != 0);
    // When no line hopping value is present, the field shows 1.
    if (lineHopping_ != nullptr) lineHopping_->SetValue(state_.lineHopping.value_or(1));
    highGain_->SetValue(state_.highGain);
    // If no entry matches the current bit mode, the selection is left as it was; if several match,
    // the last one wins.
    for (size_t i = 0; i < state_.bitModes.size(); ++i)
        if (state_.bitModes[i].mode == state_.bitMode) resolution_->SetSelection(static_cast<int>(i));
    if (lutSlot_ != nullptr) lutSlot_->SetValue(state_.activeLut.value_or(0));
    if (fast_ != nullptr) fast_->SetValue(state_.fastMode.value_or(0) != 0);
    vurIza_->SetSelection(static_cast<int>(state_.vurIzaMode));
    ll1_->setValue(state_.ll1);
    ll2_->setValue(state_.ll2);
    comp_->setValue(state_.comp);
    skim_->SetValue(state_.skim);
    if (skimming_ != nullptr) skimming_->setValue(static_cast<float>(state_.skimVoltage.value_or(0)));
    for (size_t i = 0; i < gains_.size(); ++i)
        for (const auto &[name, value] : state_.colourGains)
            if (name == kGainNames[i]) gains_[i]->setValue(static_cast<float>(value));
    // Enabling runs after the values are set, because it reads the sync, constant frame rate and
    // VurIza controls.
    updateSliderEnabling(true);
}

std::string ParameterDialog::positionPath(const std::string &port) {
    // One config key per port: port COM3 gives "/WindowPositions/ConfigDialog_COM3".
    return "/WindowPositions/ConfigDialog_" + port;
}

void ParameterDialog::restorePosition() {
    auto config = openConfig();
    config->SetPath(wxString::FromUTF8(positionPath(port_)));
    long x = 0, y = 0;
    // The dialog moves only if both coordinates are stored; otherwise it stays where it was
    // placed.
    if (config->Read("x", &x) && config->Read("y", &y)) Move(static_cast<int>(x), static_cast<int>(y));
}

bool ParameterDialog::selectLutMode() {
    for (size_t i = 0; i < state_.bitModes.size(); ++i)
        if (state_.bitModes[i].mode == 12) {
            resolution_->SetSelection(static_cast<int>(i));
            rules_.setBitMode(12);
            return true;
        }
    return false;
}

}  // namespace kvremote
