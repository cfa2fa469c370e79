/*
 * Starts the application. Initialize silences the toolkit's own start-up messages and prints a
 * display failure that names the display. OnInit parses the command line, chooses a batch prompt
 * when asked, builds the frame through startUp, then opens ports, configures one and arms a quit
 * timer. startUp builds the main frame with the optional prompt and applies the stored geometry
 * and expert mode. In batch mode, standard output carries "refused" or "ready" beside the echoed
 * log lines, so a driving script can tell how start-up ended.
 */
#include "kvremote_app.h"

#include "app_config.h"
#include "batch_prompt.h"
#include "camera_browser.h"
#include "command_line.h"
#include "kvmain.h"
#include "log.h"
#include "startup_rules.h"

#include <wx/cmdline.h>
#include <wx/log.h>
#include <wx/timer.h>
#include <wx/tokenzr.h>

#include <cstdio>

namespace kvremote {

KVMain *startUp(std::unique_ptr<Prompt> prompt) {
    wxString title = wxString::FromUTF8(mainTitle());
    // The frame takes the prompt at construction: its library check may speak.
    auto *frame = new KVMain(nullptr, wxID_ANY, title, wxPoint(20, 20), wxSize(500, 340), wxDEFAULT_FRAME_STYLE,
                             std::move(prompt));
    // A refused library has already shown its message and closed the frame, so nothing more is set
    // up on it.
    if (frame->refusedLibrary()) return nullptr;
    // No camera is active yet, so the Tools menu and the camera commands start disabled.
    frame->enableToolsMenu(false);
    frame->enableCameraCommands(false);
    wxTheApp->SetVendorName(kVendorName);
    wxTheApp->SetAppName(kAppName);

    auto config = openConfig();
    restoreMainGeometry(*config, *frame);
    if (readExpert(*config)) {
        logStatus("Running in expert mode!");
        frame->setExpert(true);
    }
    frame->Show(true);
    return frame;
}

bool KVRemoteApp::Initialize(int &argc, wxChar **argv) {
    bool started = false;
    {
        // The toolkit's own complaint names neither the display nor the program.
        wxLogNull quiet;
        // wxLogNull mutes logging only inside this block, so the toolkit's own failure message is
        // dropped and the line below replaces it.
        started = wxApp::Initialize(argc, argv);
    }
    if (!started) std::fputs((displayFailure() + "\n").c_str(), stderr);
    return started;
}

bool KVRemoteApp::OnInit() {
    wxCmdLineParser parser(commandLineOptions(), argc, argv);
    // Non-zero means a wrong option or a help request; returning false stops the program before
    // any window is shown.
    if (parser.Parse() != 0) return false;

    std::unique_ptr<Prompt> prompt;
    if (parser.Found("batch")) {
        echoLogToStdout(true);
        std::deque<bool> answers;
        std::deque<std::string> files;
        wxString text;
        if (parser.Found("answers", &text))
            for (const auto &a : wxSplit(text, ',')) answers.push_back(a.Lower() == "yes");
        if (parser.Found("files", &text))
            for (const auto &f : wxSplit(text, ',')) files.push_back(f.utf8_string());
        prompt = std::make_unique<BatchPrompt>(std::move(answers), std::move(files));
    }
    // Standard output is for unattended runs: a person starting the program
    // sees nothing there.
    const bool batch = parser.Found("batch");
    KVMain *frame = startUp(std::move(prompt));
    if (frame == nullptr) {
        if (batch) {
            std::printf("refused\n");
            std::fflush(stdout);
        }
        // True even on refusal, since the frame has already closed itself.
        return true;
    }
    wxString ports;
    if (parser.Found("open", &ports)) {
        for (const auto &port : wxSplit(ports, ',')) {
            wxTreeItemId item = frame->browser()->findPort(port.utf8_string());
            // An unknown port is logged and skipped, and the remaining ports are still opened.
            if (!item.IsOk()) {
                logError("No port " + port.utf8_string());
                continue;
            }
            frame->browser()->SelectItem(item);
            frame->browser()->open(item);
        }
    }
    wxString configurePort;
    // Takes a single port; the value is not split at commas as --open's is.
    if (parser.Found("configure", &configurePort)) {
        // As if chosen from the browser: select the port, open, configure.
        wxTreeItemId item = frame->browser()->findPort(configurePort.utf8_string());
        if (!item.IsOk()) {
            logError("No port " + configurePort.utf8_string());
        } else {
            frame->browser()->SelectItem(item);
            frame->browser()->configure();
        }
    }
    long quitAfter = 0;
    // Zero or a negative value arms no timer.
    if (parser.Found("quit-after", &quitAfter) && quitAfter > 0) {
        quitTimer_ = std::make_unique<wxTimer>(this);
        Bind(wxEVT_TIMER, &KVRemoteApp::onQuitTimer, this);
        // StartOnce fires one event, and its handler closes the main frame.
        quitTimer_->StartOnce(static_cast<int>(quitAfter));
    }
    if (batch) {
        std::printf("ready\n");
        std::fflush(stdout);
    }
    return true;
}

void KVRemoteApp::onQuitTimer(wxTimerEvent &) {
    // mainFrame is null once the frame has been destroyed, so a timer that fires after an earlier
    // close does nothing.
    if (KVMain *frame = mainFrame()) frame->Close(true);
}

}  // namespace kvremote
