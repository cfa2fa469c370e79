#include "kvmain.h"

#include "about_dialog.h"
#include "browser_rules.h"
#include "accessible_name.h"
#include "app_config.h"
#include "calibration_dialog.h"
#include "register_dialog.h"
#include "camera_browser.h"
#include "camera_commands.h"
#include "eeprom_flows.h"
#include "help_book.h"
#include "kvcam.h"
#include "log.h"
#include "short_scrollbars.h"
#include "startup_rules.h"
#include "wx_prompt.h"

#include <wx/filename.h>

#include "family_library.h"

#include <wx/log.h>
#include <wx/menu.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <cstdio>

namespace kvremote {

namespace {

KVMain *g_mainFrame = nullptr;
bool g_echoLog = false;
KVCam *g_activeCamera = nullptr;

// The log window target: every message goes to the text control; status-level
// messages also go to the status bar.
class FrameLog : public wxLogTextCtrl {
public:
    FrameLog(wxTextCtrl *text, wxFrame *frame) : wxLogTextCtrl(text), frame_(frame) {}

protected:
    // The status bar gets the bare text; the log window the time-stamped line.
    void DoLogRecord(wxLogLevel level, const wxString &msg, const wxLogRecordInfo &info) override {
        if (level == wxLOG_Status && frame_ != nullptr && frame_->GetStatusBar() != nullptr)
            frame_->SetStatusText(msg, 0);
        if (g_echoLog) {
            std::printf("log|%s\n", msg.utf8_string().c_str());
            std::fflush(stdout);
        }
        wxLogTextCtrl::DoLogRecord(level, msg, info);
    }
    void DoLogTextAtLevel(wxLogLevel, const wxString &msg) override { DoLogText(msg); }

private:
    wxFrame *frame_;
};

// The program log goes into the wx log, so that the log window sees it.
void forwardToWxLog(LogLevel level, const std::string &text) {
    wxString t = wxString::FromUTF8(text);
    switch (level) {
    case LogLevel::Verbose: wxLogVerbose("%s", t); break;
    case LogLevel::Status: wxLogStatus("%s", t); break;
    case LogLevel::Warning: wxLogWarning("%s", t); break;
    case LogLevel::Error: wxLogError("%s", t); break;
    }
}

}  // namespace

wxBEGIN_EVENT_TABLE(KVMain, wxFrame)
    EVT_MENU(ID_REGISTERS, KVMain::onMenu)
    EVT_MENU(ID_CALIBRATION, KVMain::onMenu)
    EVT_MENU(ID_CONFIGURE, KVMain::onMenu)
    EVT_MENU(ID_DUMP_EEPROM, KVMain::onMenu)
    EVT_MENU(ID_DUMP_SETTINGS, KVMain::onMenu)
    EVT_MENU(ID_EEPROM_RECOVERY, KVMain::onMenu)
    EVT_MENU(ID_ABOUT, KVMain::onMenu)
    EVT_MENU(ID_HELP, KVMain::onMenu)
    EVT_CLOSE(KVMain::onClose)
    EVT_SIZE(KVMain::onSize)
wxEND_EVENT_TABLE()

KVMain *mainFrame() { return g_mainFrame; }
void echoLogToStdout(bool on) { g_echoLog = on; }
KVCam *activeCamera() { return g_activeCamera; }
void setActiveCamera(KVCam *cam) { g_activeCamera = cam; }

void unsupportedFeature(const std::string &feature) {
    if (g_mainFrame == nullptr) return;
    g_mainFrame->prompt().message("This camera does not support " + feature + ".", "Unsupported feature",
                                  Icon::Information);
}

KVMain::KVMain(wxWindow *parent, wxWindowID id, const wxString &title, const wxPoint &pos, const wxSize &size,
               long style, std::unique_ptr<Prompt> prompt)
    : wxFrame(parent, id, title, pos, size, style),
      prompt_(prompt ? std::move(prompt) : std::make_unique<WxPrompt>(this)) {
    g_mainFrame = this;

    auto *camera = new wxMenu;
    camera->Append(ID_REGISTERS, "Registers...\tShift-R");
    camera->Append(ID_CALIBRATION, "Calibration...\tShift-C");
    camera->Append(ID_CONFIGURE, "Configure...");
    auto *tools = new wxMenu;
    tools->Append(ID_DUMP_EEPROM, "Dump EEPROM...");
    tools->Append(ID_DUMP_SETTINGS, "Dump Settings...");
    tools->AppendSeparator();
    tools->Append(ID_EEPROM_RECOVERY, "EEPROM Recovery...");
    auto *helpMenu = new wxMenu;
    helpMenu->Append(ID_ABOUT, "About");
    helpMenu->Append(ID_HELP, "Help\tF1");
    auto *bar = new wxMenuBar;
    bar->Append(camera, "Camera");
    bar->Append(tools, "Tools");
    bar->Append(helpMenu, "Help");
    SetMenuBar(bar);

    CreateStatusBar(1, wxSTB_DEFAULT_STYLE);
    SetStatusText(kStatusOk, 0);

    auto *sizer = new wxBoxSizer(wxVERTICAL);
    browser_ = new CameraBrowser(this, ID_CAMERA_TREE);
    log_ = new wxTextCtrl(this, ID_LOG_WINDOW, wxEmptyString, wxDefaultPosition, wxSize(-1, 40),
                          wxTE_MULTILINE | wxTE_READONLY);
    // Tree and log share the height; their small minimum lets a stored window
    // of 200 x 150 keep that size, and so do their scrollbars.
    allowShortScrollbars(browser_);
    allowShortScrollbars(log_);
    // Neither control has a label in front of it; name them for screen readers.
    setAccessibleName(browser_, "Cameras");
    setAccessibleName(log_, "Log window");
    sizer->Add(browser_, 1, wxEXPAND | wxALL, 5);
    sizer->Add(log_, 1, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    SetSize(size);

    delete wxLog::SetActiveTarget(new FrameLog(log_, this));
    wxLog::SetVerbose(true);
    setLogSink(forwardToWxLog);

    browser_->fill();
    checkLibraryVersion();

    help_ = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, this);
    wxString book = helpBookPath();
    if (!book.empty()) help_->AddBook(wxFileName(book), false);
    expert_ = false;
}

KVMain::~KVMain() {
    endProgress();
    setLogSink({});
    // The log window dies with the frame; stop logging into it.
    delete wxLog::SetActiveTarget(nullptr);
    if (g_mainFrame == this) g_mainFrame = nullptr;
}

void KVMain::checkLibraryVersion() {
    // Both families' libraries: a camera of either kind may be opened.
    for (kvfamily::Family f : kvfamily::kFamilies) {
        const kvfamily::FamilyLibrary &lib = kvfamily::familyLibrary(f);
        std::optional<std::string> refusal;
        const char *title = "DLL mismatch";
        if (!lib.loaded) {
            refusal = missingLibraryRefusal(lib.error);
            title = "Camera library missing";
        } else {
            int major = -1, minor = -1;
            lib.api.getVersionMajorMinor(&major, &minor);
            refusal = libraryVersionRefusal(major, minor);
        }
        if (refusal) {
            refused_ = true;
            prompt_->message(*refusal, title, Icon::Error);
            Close(true);
            return;
        }
    }
}

void KVMain::setPrompt(std::unique_ptr<Prompt> p) { prompt_ = std::move(p); }

void KVMain::enableToolsMenu(bool on) {
    if (GetMenuBar() != nullptr) GetMenuBar()->EnableTop(1, on);
}

void KVMain::enableCameraCommands(bool on) {
    if (GetMenuBar() == nullptr) return;
    GetMenuBar()->Enable(ID_REGISTERS, on);
    GetMenuBar()->Enable(ID_CALIBRATION, on);
    GetMenuBar()->Enable(ID_CONFIGURE, on);
}

void KVMain::showMenusFor(const KVCam *cam) {
    const MenuState m = menuState(cam);
    enableToolsMenu(m.tools);
    if (GetMenuBar() == nullptr) return;
    GetMenuBar()->Enable(ID_REGISTERS, m.registers);
    GetMenuBar()->Enable(ID_CALIBRATION, m.calibration);
    GetMenuBar()->Enable(ID_CONFIGURE, m.configure);
}

void KVMain::setStatus(const std::string &text) { SetStatusText(wxString::FromUTF8(text), 0); }

void KVMain::setBusy(bool busy) {
    if (busy) {
        ++busy_;
        wxBeginBusyCursor();
    } else if (busy_ > 0) {
        --busy_;
        wxEndBusyCursor();
    }
}

void KVMain::showHelp(const std::string &section) {
    lastHelp_ = section;
    if (help_) help_->Display(wxString::FromUTF8(section));
}

void KVMain::beginProgress(const std::string &title, const std::string &text, bool timed, bool cancellable) {
    endProgress();
    int style = wxPD_APP_MODAL | wxPD_AUTO_HIDE;
    if (timed) style |= wxPD_ELAPSED_TIME | wxPD_ESTIMATED_TIME | wxPD_REMAINING_TIME;
    if (cancellable) style |= wxPD_CAN_ABORT;
    progress_ = new wxProgressDialog(wxString::FromUTF8(title), wxString::FromUTF8(text), 100, this, style);
}

int KVMain::updateProgress(int percent) {
    if (progress_ == nullptr) return 0;
    return progress_->Update(percent) ? 0 : 1;
}

void KVMain::endProgress() {
    if (progress_ == nullptr) return;
    progress_->Destroy();
    progress_ = nullptr;
}

void KVMain::dumpEeprom(bool settingsOnly) {
    KVCam *cam = activeCamera();
    if (cam == nullptr) return;
    dumpCommand(*cam, settingsOnly, *prompt_, *this);
}

void KVMain::recoverEeprom() {
    KVCam *cam = activeCamera();
    if (cam == nullptr) return;
    recoveryCommand(*cam, expert_, *prompt_, *this);
    // The camera was reopened: its model, flags and menus may have changed.
    if (browser_ != nullptr) browser_->refresh(cam);
}

RegisterDialog *KVMain::showRegisters() {
    auto *dlg = new RegisterDialog(this);
    dlg->Show();
    return dlg;
}

void KVMain::showCalibration() {
    // Cameras without reference voltages (the 640 family among them) get no
    // dialog, so no DAC word can reach them from here.
    KVCam *cam = activeCamera();
    if (cam == nullptr || !cam->hasFlag(kCamCalibration) || !cam->serves(Feature::ReferenceVoltages)) {
        unsupportedFeature("calibration");
        return;
    }
    // The dialog's own loop starts once the menu command has returned, so
    // whoever sent the command (an accessibility client too) gets its answer
    // instead of waiting for the dialog to close.
    CallAfter([this] {
        if (activeCamera() == nullptr || calibration_ != nullptr) return;
        CalibrationDialog dlg(*this);
        dlg.Centre();
        calibration_ = &dlg;
        dlg.ShowModal();
        calibration_ = nullptr;
    });
}

void KVMain::showAbout() {
    AboutDialog dlg(this);
    dlg.Centre();
    dlg.ShowModal();
}

void KVMain::onMenu(wxCommandEvent &event) {
    switch (event.GetId()) {
    case ID_REGISTERS: showRegisters(); break;
    case ID_CALIBRATION: showCalibration(); break;
    case ID_CONFIGURE: browser_->configure(); break;
    case ID_DUMP_EEPROM: dumpEeprom(false); break;
    case ID_DUMP_SETTINGS: dumpEeprom(true); break;
    case ID_EEPROM_RECOVERY: recoverEeprom(); break;
    case ID_ABOUT: showAbout(); break;
    case ID_HELP: showHelp(kHelpContents); break;
    default: event.Skip();
    }
}

void KVMain::onClose(wxCloseEvent &) {
    // A minimised window has no geometry worth keeping; nor has one that never
    // got past the library check.
    if (!IsIconized() && !refused_) {
        auto config = openConfig();
        saveMainGeometry(*config, *this);
    }
    browser_->closeAll();
    Destroy();
}

void KVMain::onSize(wxSizeEvent &event) { event.Skip(); }

}  // namespace kvremote
