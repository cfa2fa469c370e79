// Drives KVRemote's main frame in-process under Xvfb: one wx application for
// the test program, a fresh home (configuration store) per test, scripted
// prompts, and helpers to let pending events and deletions run.
#pragma once

#include "fake_camctl.h"
#include "kvmain.h"
#include "kvremote_app.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kvtest {

class GuiTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
    // Runs pending events and deletes windows that were closed.
    void flush() {
        for (int i = 0; i < 5; ++i) {
            ProcessPendingEvents();
            DeletePendingObjects();
            wxYieldIfNeeded();
        }
    }
};

inline GuiTestApp &guiApp() { return *static_cast<GuiTestApp *>(wxTheApp); }

class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "gui_test";
        static char *argv[] = {name, nullptr};
        wxApp::SetInstance(new GuiTestApp);
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display: run under xvfb-run -a";
        ASSERT_TRUE(wxTheApp->CallOnInit());
    }
    void TearDown() override { wxEntryCleanup(); }
};

class GuiTest : public ::testing::Test {
protected:
    std::filesystem::path home;
    ScriptedPrompt *prompt = nullptr;  // owned by the frame
    kvremote::KVMain *frame = nullptr;

    void SetUp() override {
        char tmpl[] = "/tmp/kvremote-gui-XXXXXX";
        home = mkdtemp(tmpl);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    }
    void TearDown() override {
        closeFrame();
        std::filesystem::remove_all(home);
    }

    std::filesystem::path configFile() const { return home / ".config" / "KVRemote.conf"; }
    void writeConfig(const std::string &text) {
        std::filesystem::create_directories(home / ".config");
        std::ofstream(configFile()) << text;
    }
    std::string readConfig() const {
        std::ifstream in(configFile());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Starts the program's frame with scripted prompts; ports come from COMIO_PORTS.
    void startFrame(const std::string &ports) {
        setenv("COMIO_PORTS", ports.c_str(), 1);
        auto p = std::make_unique<ScriptedPrompt>();
        prompt = p.get();
        frame = kvremote::startUp(std::move(p));
        ASSERT_NE(frame, nullptr);
        guiApp().flush();
    }
    void closeFrame() {
        if (frame == nullptr) return;
        frame->Close(true);
        frame = nullptr;
        guiApp().flush();
    }
    std::string logText() const { return frame->logWindow()->GetValue().utf8_string(); }
};

}  // namespace kvtest
