// KVMain: the main frame with its menus, status bar, camera browser and log
// window. It carries out the Tools and Help menu commands and offers the
// status, busy cursor, help and progress services to the camera flows.
#pragma once

#include "prompt.h"
#include "shell.h"

#include <wx/frame.h>
#include <wx/html/helpctrl.h>

#include <memory>

class wxTextCtrl;
class wxProgressDialog;

namespace kvremote {

class CalibrationDialog;
class CameraBrowser;
class KVCam;
class RegisterDialog;

// Menu and window ids.
enum : int {
    ID_REGISTERS = 10084,
    ID_CALIBRATION = 10085,
    ID_CONFIGURE = 10086,
    ID_DUMP_EEPROM = 10087,
    ID_DUMP_SETTINGS = 10088,
    ID_EEPROM_RECOVERY = 10090,
    ID_ABOUT = 10092,
    ID_HELP = 10093,
    ID_CAMERA_TREE = 10057,
    ID_LOG_WINDOW = 10058,
};

class KVMain : public wxFrame, public Shell {
public:
    // `prompt` answers the frame's questions; null means wx dialogs.
    KVMain(wxWindow *parent, wxWindowID id, const wxString &title, const wxPoint &pos, const wxSize &size,
           long style = wxDEFAULT_FRAME_STYLE, std::unique_ptr<Prompt> prompt = nullptr);
    ~KVMain() override;

    // Menu position 1 as a whole.
    void enableToolsMenu(bool on);
    // "Registers...", "Calibration..." and "Configure..." in menu position 0.
    void enableCameraCommands(bool on);
    // The Tools menu and the camera commands as `cam` (null: none) allows them.
    void showMenusFor(const KVCam *cam);

    bool expert() const { return expert_; }
    void setExpert(bool on) { expert_ = on; }
    CameraBrowser *browser() const { return browser_; }
    wxTextCtrl *logWindow() const { return log_; }
    // True when the library version check refused the library.
    bool refusedLibrary() const { return refused_; }

    // The prompt for modal questions; a wx one unless replaced (tests, batch runs).
    Prompt &prompt() { return *prompt_; }
    void setPrompt(std::unique_ptr<Prompt> p);

    // Shell.
    void setStatus(const std::string &text) override;
    void setBusy(bool busy) override;
    void showHelp(const std::string &section) override;
    void beginProgress(const std::string &title, const std::string &text, bool timed, bool cancellable) override;
    int updateProgress(int percent) override;
    void endProgress() override;

    // The last help section shown, empty when none.
    const std::string &lastHelpSection() const { return lastHelp_; }
    wxHtmlHelpController *helpController() const { return help_.get(); }

    // Menu commands, callable directly.
    void dumpEeprom(bool settingsOnly);
    void recoverEeprom();
    void showAbout();
    // The modeless register dialog (a new one each time).
    RegisterDialog *showRegisters();
    // The modal calibration dialog, or the unsupported-feature message for a
    // camera without reference voltages.
    void showCalibration();
    // The calibration dialog while it is shown, else null.
    CalibrationDialog *calibrationDialog() const { return calibration_; }

private:
    void checkLibraryVersion();
    void onMenu(wxCommandEvent &event);
    void onClose(wxCloseEvent &event);
    void onSize(wxSizeEvent &event);

    CameraBrowser *browser_ = nullptr;
    wxTextCtrl *log_ = nullptr;
    std::unique_ptr<wxHtmlHelpController> help_;
    std::unique_ptr<Prompt> prompt_;
    wxProgressDialog *progress_ = nullptr;
    CalibrationDialog *calibration_ = nullptr;
    std::string lastHelp_;
    bool expert_ = false;
    bool refused_ = false;
    int busy_ = 0;

    wxDECLARE_EVENT_TABLE();
};

// The process-wide main frame (null before start-up and after it is destroyed).
KVMain *mainFrame();

// The camera of the port selected in the browser, or null.
KVCam *activeCamera();
void setActiveCamera(KVCam *cam);

// Copies every log line to standard output as "log|<text>" (unattended runs).
void echoLogToStdout(bool on);

// Shows the unsupported-feature message for `feature`.
void unsupportedFeature(const std::string &feature);

}  // namespace kvremote
