// KVRemote's browser on the 640-family build against a simulated 640 camera:
// the type codes of this family ask for a reset when opened.
#include "gui_harness.h"

#include "camera_browser.h"
#include "kvcam.h"
#include "pic640.h"
#include "pty_server.h"

#include <algorithm>

using namespace kvremote;
using kvtest::GuiTest;

namespace {

// Counts the prompt's recorded titles that equal title exactly, so a reset question asked twice
// would show as 2.
int countTitle(const kvtest::ScriptedPrompt &p, const std::string &title) {
    auto t = p.titles();
    return static_cast<int>(std::count(t.begin(), t.end(), title));
}

// Only the prefix counts: rfind with position 0 matches just when a logged command starts with
// "R".
bool sawReset(const std::vector<std::string> &log) {
    return std::any_of(log.begin(), log.end(), [](const std::string &c) { return c.rfind("R", 0) == 0; });
}

}  // namespace

TEST_F(GuiTest, ResetQuestionForType18AskedOnce) {
    // Each answer gets its own simulator, server and frame, and closeFrame at the end of the loop
    // lets the next round start cleanly.
    for (bool yes : {true, false}) {
        kvsim::Pic640 pic(18, 1500);
        kvsim::PtyServer server(pic);
        startFrame(server.slavePath());
        // The answer has to be queued before open, because the reset question comes up while the
        // camera is opening.
        prompt->answers = {yes};
        CameraBrowser &tree = *frame->browser();
        wxTreeItemId item = tree.findPort(server.slavePath());
        ASSERT_TRUE(item.IsOk());
        tree.SelectItem(item);
        KVCam *cam = tree.open(item);
        ASSERT_NE(cam, nullptr) << logText();
        EXPECT_EQ(tree.GetItemText(item), "QS-D640-66-CL-10");
        EXPECT_EQ(countTitle(*prompt, "Camera reset suggested"), 1) << "answer " << yes;
        // With Yes, the camera carries the reset flag and the simulator logs an R command; with
        // No, neither happens.
        EXPECT_EQ(cam->hasFlag(kCamWasReset), yes);
        EXPECT_EQ(sawReset(pic.commandLog()), yes) << "answer " << yes;
        if (yes) {
            EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0).utf8_string(), "Status OK");
        }

        // Selecting away and back, or opening the open item again, asks nothing more.
        tree.SelectItem(tree.GetRootItem());
        tree.SelectItem(item);
        // Opening an item that is already open returns the same KVCam and asks the question no
        // second time.
        EXPECT_EQ(tree.open(item), cam);
        EXPECT_EQ(countTitle(*prompt, "Camera reset suggested"), 1);
        closeFrame();
    }
}

TEST_F(GuiTest, CalibrationIsRefusedWithoutReferenceVoltages) {
    kvsim::Pic640 pic(18, 1500);
    kvsim::PtyServer server(pic);
    startFrame(server.slavePath());
    // Answering No keeps the opening free of a reset.
    prompt->answers = {false};
    CameraBrowser &tree = *frame->browser();
    wxTreeItemId item = tree.findPort(server.slavePath());
    ASSERT_TRUE(item.IsOk());
    tree.SelectItem(item);
    KVCam *cam = tree.open(item);
    ASSERT_NE(cam, nullptr) << logText();
    EXPECT_FALSE(cam->hasFlag(kCamCalibration));
    // Clearing the prompts and noting the command count means that only what the menu event does
    // is checked below.
    prompt->shown.clear();
    size_t commandsBefore = pic.commandLog().size();

    wxCommandEvent menu(wxEVT_MENU, ID_CALIBRATION);
    frame->GetEventHandler()->ProcessEvent(menu);
    ASSERT_EQ(prompt->shown.size(), 1u);
    EXPECT_EQ(prompt->shown[0].title, "Unsupported feature");
    EXPECT_NE(prompt->shown[0].text.find("calibration"), std::string::npos) << prompt->shown[0].text;
    EXPECT_EQ(frame->calibrationDialog(), nullptr);
    // The refusal must send nothing to the camera; on failure the last logged command is reported.
    EXPECT_EQ(pic.commandLog().size(), commandsBefore) << "the refusal sent " << pic.commandLog().back();
}

// The harness's wx environment is registered as a global gtest environment, so it is set up before
// any test runs.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new kvtest::WxEnvironment);
    return RUN_ALL_TESTS();
}
