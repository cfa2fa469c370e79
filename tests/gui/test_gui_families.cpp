// One KVRemote for both camera families: cameras of each family opened side by
// side in one frame, each found by the probe and driven by its own library; a
// port where no camera answers offers to name the family. This program links no
// camera library: the family layer loads both.
#include "gui_harness.h"

#include "cam_info_box.h"
#include "camera_browser.h"
#include "kvcam.h"
#include "parameter_dialog.h"
#include "pic640.h"
#include "camera1024.h"
#include "pty_pair.h"
#include "pty_server.h"
#include "reply_waits.h"

#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

using namespace kvremote;
using kvtest::GuiTest;

namespace {

std::vector<std::string> popupLabels(CameraBrowser &tree, const wxTreeItemId &item) {
    std::unique_ptr<wxMenu> menu(tree.buildPopupMenu(item));
    std::vector<std::string> labels;
    for (auto *mi : menu->GetMenuItems()) labels.push_back(mi->GetItemLabelText().utf8_string());
    return labels;
}

std::string infoText(KVCam &cam) {
    CamInfoBox box(mainFrame(), cam);
    return box.text()->GetValue().utf8_string();
}

// The parameter dialog of `cam`, found among the frame's children.
ParameterDialog *parameterDialogOf(KVCam &cam) {
    for (wxWindow *w : mainFrame()->GetChildren())
        if (auto *d = dynamic_cast<ParameterDialog *>(w); d != nullptr && &d->camera() == &cam) return d;
    return nullptr;
}

std::vector<std::string> pageTitles(wxNotebook &book) {
    std::vector<std::string> titles;
    for (size_t i = 0; i < book.GetPageCount(); ++i) titles.push_back(book.GetPageText(i).utf8_string());
    return titles;
}

// Whether the control labelled `label` in `dialog` can be used; a control
// that is missing counts as unusable.
bool usable(wxWindow &dialog, const char *label) {
    wxWindow *w = wxWindow::FindWindowByLabel(label, &dialog);
    return w != nullptr && w->IsEnabled();
}

}  // namespace

TEST_F(GuiTest, BothFamiliesOpenSideBySide) {
    kvsim::Camera1024 cam1024(10);
    kvsim::Pic640 cam640(18, 1500);
    kvsim::PtyServer s1024(cam1024), s640(cam640);
    startFrame(s1024.slavePath() + ":" + s640.slavePath());
    CameraBrowser &tree = *frame->browser();

    struct Expect {
        std::string port, model, cameraClass;
    } cameras[] = {
        {s1024.slavePath(), "QS-D1024-80-CL-8", "QS_Devoduz1"},
        {s640.slavePath(), "QS-D640-66-CL-10", "QS_640"},
    };
    std::vector<KVCam *> opened;
    for (const Expect &e : cameras) {
        wxTreeItemId item = tree.findPort(e.port);
        ASSERT_TRUE(item.IsOk()) << e.port;
        tree.SelectItem(item);
        KVCam *cam = tree.open(item);
        ASSERT_NE(cam, nullptr) << e.port << "\n" << logText();
        EXPECT_EQ(tree.GetItemText(item).utf8_string(), e.model);
        EXPECT_TRUE(tree.IsBold(item));
        opened.push_back(cam);
    }
    // The 640 model asks for its reset (answered No); nothing else was said.
    ASSERT_EQ(prompt->shown.size(), 1u) << prompt->shown.front().text;
    EXPECT_EQ(prompt->shown[0].title, "Camera reset suggested");
    // Each camera answers through its own library, also after the other opened.
    for (size_t i = 0; i < opened.size(); ++i) {
        std::string text = infoText(*opened[i]);
        char line[64];
        std::snprintf(line, sizeof line, "%24s : %s\n", "CameraClass", cameras[i].cameraClass.c_str());
        EXPECT_NE(text.find(line), std::string::npos) << text;
    }
    EXPECT_NE(&opened[0]->api(), &opened[1]->api());
    // Flag properties in hexadecimal, as kvctl shows them.
    char flags[64];
    std::snprintf(flags, sizeof flags, "%24s : %s\n", "TriggerFlags", "0x02");
    EXPECT_NE(infoText(*opened[1]).find(flags), std::string::npos) << infoText(*opened[1]);
}

// Each family's camera gets its parameter dialog; what the 640 family's
// library carries only as stubs is there but disabled, and the Camera menu
// offers calibration only to the camera that has reference voltages.
TEST_F(GuiTest, ParameterDialogOffersWhatEachFamilyServes) {
    kvsim::Camera1024 cam1024(10);
    kvsim::Pic640 cam640(18, 1500);
    kvsim::PtyServer s1024(cam1024), s640(cam640);
    startFrame(s1024.slavePath() + ":" + s640.slavePath());
    CameraBrowser &tree = *frame->browser();
    const std::vector<std::string> pages{"Exposure/Trigger", "Window", "Characteristics", "VurIza/Skim"};
    // Parts that only the 1024 family serves, and parts both serve.
    const char *only1024[] = {"Constant FrameRate", "Advanced...", "High Gain", "VurIza Control:", "Skim",
                              "Factory Reset"};
    const int both[] = {ID_PAR_SYNC, ID_PAR_EXPOSURE, ID_PAR_SET_WINDOW, ID_PAR_RESOLUTION, ID_PAR_STORE,
                        ID_PAR_RESET};
    struct Case {
        std::string port;
        bool is1024;
    } cases[] = {{s1024.slavePath(), true}, {s640.slavePath(), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.is1024 ? "1024 family" : "640 family");
        wxTreeItemId item = tree.findPort(c.port);
        ASSERT_TRUE(item.IsOk());
        tree.SelectItem(item);
        KVCam *cam = tree.open(item);
        ASSERT_NE(cam, nullptr) << logText();
        EXPECT_EQ(frame->GetMenuBar()->IsEnabled(ID_CALIBRATION), c.is1024);
        EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(ID_REGISTERS));
        tree.configure();
        kvtest::guiApp().flush();
        ParameterDialog *dlg = parameterDialogOf(*cam);
        ASSERT_NE(dlg, nullptr) << logText();
        EXPECT_EQ(pageTitles(*dlg->notebook()), pages);
        for (const char *label : only1024) EXPECT_EQ(usable(*dlg, label), c.is1024) << label;
        for (int id : both) {
            wxWindow *w = dlg->FindWindow(id);
            EXPECT_TRUE(w != nullptr && w->IsEnabled()) << "control " << id;
        }
        // The frame follows the exposure on the 640 family: nothing to type.
        auto *frameTime = dynamic_cast<wxTextCtrl *>(dlg->FindWindow(ID_PAR_FRAME_TIME));
        ASSERT_NE(frameTime, nullptr);
        if (!c.is1024) {
            EXPECT_FALSE(frameTime->IsEnabled());
        }
        dlg->Close(true);
        kvtest::guiApp().flush();
        EXPECT_FALSE(cam->hasFlag(kCamDialogOpen));
    }
}

TEST_F(GuiTest, PortWithoutAnswerOffersToNameTheFamily) {
    kvtest::RealReplyWaits real;  // the silent port is waited for with the real reply wait
    kvtest::PtyPair silent;
    kvsim::Pic640 cam640(18, 1500);
    kvsim::PtyServer s640(cam640);
    startFrame(silent.slavePath() + ":" + s640.slavePath());
    CameraBrowser &tree = *frame->browser();
    wxTreeItemId item = tree.findPort(silent.slavePath());
    ASSERT_TRUE(item.IsOk());
    EXPECT_EQ(popupLabels(tree, item), (std::vector<std::string>{"Open", "Open & Configure..."}));

    tree.SelectItem(item);
    EXPECT_EQ(tree.open(item), nullptr);
    ASSERT_EQ(prompt->shown.size(), 1u);
    EXPECT_EQ(prompt->shown[0].title, "Error");
    EXPECT_EQ(prompt->shown[0].text.rfind("Could not open Camera:\nno camera answered on " + silent.slavePath() + "\n", 0),
              0u)
        << prompt->shown[0].text;
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0).utf8_string(), "Error. See log window");
    EXPECT_EQ(popupLabels(tree, item),
              (std::vector<std::string>{"Open", "Open & Configure...", "Open as 1024 family", "Open as 640 family",
                                        "Open for EEPROM Recovery"}));

    // Named, the family's library opens the camera without a probe.
    wxTreeItemId camItem = tree.findPort(s640.slavePath());
    tree.SelectItem(camItem);
    KVCam *cam = tree.open(camItem, kvfamily::Family::F640);
    ASSERT_NE(cam, nullptr) << logText();
    EXPECT_EQ(logText().find("-family camera on port"), std::string::npos) << "a named family needs no probe";
    EXPECT_EQ(tree.GetItemText(camItem).utf8_string(), "QS-D640-66-CL-10");
}

#ifdef SIMULATED_GRABBER_DIR
// A 640-family camera behind a frame grabber's Camera Link serial library:
// the browser lists its clser: port after the tty ports, and the camera opens
// on it through the probe and its family's library like any other.
TEST_F(GuiTest, FrameGrabberPortIsListedAndOpens) {
    // The library is looked for at every listing and open.
    struct SearchPath {
        SearchPath() { setenv("CLSERIAL_PATH", SIMULATED_GRABBER_DIR, 1); }
        ~SearchPath() { unsetenv("CLSERIAL_PATH"); }
    } searchPath;
    kvsim::Camera1024 cam1024(10);
    kvsim::PtyServer s1024(cam1024);
    startFrame(s1024.slavePath());
    CameraBrowser &tree = *frame->browser();
    const std::string port = "clser:qsd640cu2:0";
    wxTreeItemId item = tree.findPort(port);
    ASSERT_TRUE(item.IsOk()) << "not listed";
    EXPECT_EQ(tree.GetItemText(tree.GetPrevSibling(item)).utf8_string(), s1024.slavePath())
        << "listed after the tty ports";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first open" : "open after close");
        tree.SelectItem(item);
        KVCam *cam = tree.open(item);
        ASSERT_NE(cam, nullptr) << logText() << (prompt->shown.empty() ? "" : prompt->shown.back().text);
        EXPECT_EQ(cam->family(), kvfamily::Family::F640);
        EXPECT_EQ(tree.GetItemText(item).utf8_string(), "QS-D640-66-CL-10");
        EXPECT_TRUE(tree.IsBold(item));
        char line[64];
        std::snprintf(line, sizeof line, "%24s : %s\n", "CameraClass", "QS_640");
        EXPECT_NE(infoText(*cam).find(line), std::string::npos) << infoText(*cam);
        // The channel is closed with the camera, so it opens again.
        tree.close();
        EXPECT_EQ(tree.GetItemText(item).utf8_string(), port);
    }
}
#endif

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new kvtest::WxEnvironment);
    return RUN_ALL_TESTS();
}
