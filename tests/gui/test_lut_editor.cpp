// The LUT editor dialog under Xvfb against simulated cameras: what it shows
// when it opens, the enabling of its controls, spline sets picked from the
// list, mouse editing through real wx events, and what the canvas paints.
// With KV_LUT_SHOTS=DIR it leaves screenshots of both modes in DIR.
#include "canvas_geometry.h"
#include "fake_camctl.h"
#include "gui_harness.h"
#include "kvcam.h"
#include "lut_canvas.h"
#include "lut_config_dialog.h"
#include "sim1024_fixture.h"
#include "spline_set_store.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <filesystem>

using namespace kvremote;

namespace {

class LUTEditor : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kvremote-lut-XXXXXX";
        home = mkdtemp(tmpl);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        parent = new wxFrame(nullptr, wxID_ANY, "parent", wxPoint(100, 100), wxSize(200, 100));
        parent->Show();
    }
    void TearDown() override {
        if (dialog != nullptr) dialog->Destroy();
        parent->Destroy();
        kvtest::guiApp().flush();
        if (cam) cam->closePort();
        cam.reset();
        sim.reset();
        std::filesystem::remove_all(home);
    }
    void open(const char *model) {
        sim = std::make_unique<kvtest::SimCamera1024>(model, kvtest::Sim1024Options{.open = false});
        int code = 0;
        cam = KVCam::open(sim->port(), code, kvremote::camctlApi());
        ASSERT_TRUE(cam) << code;
        dialog = new LUTConfigDialog(parent, *cam, shell, prompt, [this] { ++lutModeSelected; });
        dialog->Show();
        kvtest::guiApp().flush();
    }
    template <class T> T *control(int id) { return dynamic_cast<T *>(dialog->FindWindow(id)); }
    bool enabled(int id) { return dialog->FindWindow(id)->IsEnabled(); }
    void mouse(wxEventType type, int x, int y, bool left) {
        wxMouseEvent e(type);
        e.SetEventObject(dialog->canvas());
        e.m_x = x;
        e.m_y = y;
        e.m_leftDown = left;
        dialog->canvas()->GetEventHandler()->ProcessEvent(e);
    }
    void shot(const std::string &name) {
        const char *dir = std::getenv("KV_LUT_SHOTS");
        if (dir == nullptr) return;
        kvtest::guiApp().flush();
        wxMilliSleep(300);
        kvtest::guiApp().flush();
        std::string cmd = "import -window root '" + std::string(dir) + "/" + name + "' 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }

    std::filesystem::path home;
    wxFrame *parent = nullptr;
    std::unique_ptr<kvtest::SimCamera1024> sim;
    std::unique_ptr<KVCam> cam;
    kvtest::RecordingShell shell;
    kvtest::ScriptedPrompt prompt;
    LUTConfigDialog *dialog = nullptr;
    int lutModeSelected = 0;
};

TEST_F(LUTEditor, OpensWithTheCamerasDepthSlotsAndSplineMode) {
    open("QS-D1024-80-CL-8");  // LUTFlags 0x2A
    EXPECT_EQ(dialog->GetTitle(), "Configure LUT");
    EXPECT_EQ(dialog->GetPosition(), parent->GetPosition() + wxPoint(50, 50));
    EXPECT_TRUE(cam->hasFlag(kCamLutEditorOpen));
    EXPECT_EQ(control<wxTextCtrl>(ID_LUT_DEPTH)->GetValue(), "Depth: 10 (1024 bytes)");
    auto *target = control<wxChoice>(ID_LUT_TARGET);
    ASSERT_EQ(target->GetCount(), 3u);
    EXPECT_EQ(target->GetString(0), "RAM");
    EXPECT_EQ(target->GetString(2), "EEPROM 1");
    EXPECT_EQ(target->GetSelection(), 0);
    auto *sets = control<wxComboBox>(ID_LUT_SETS);
    ASSERT_EQ(sets->GetCount(), 1u);
    EXPECT_EQ(sets->GetString(0), "(default)");
    EXPECT_EQ(sets->GetSelection(), 0);
    EXPECT_EQ(control<wxRadioBox>(ID_LUT_CURVE_TYPE)->GetSelection(), 1);

    struct Control {
        int id;
        const char *label, *tip;
    } controls[] = {
        {ID_LUT_SEND, "Send", "Send LUT to camera"},
        {ID_LUT_RECEIVE, "Receive", "Receive LUT from camera"},
        {ID_LUT_LOAD_FILE, "Load from file", "Load LUT from file"},
        {ID_LUT_SAVE, "Save", "Save current LUT to file or set"},
        {ID_LUT_DELETE, "Delete", "Delete a set"},
    };
    for (const Control &c : controls) {
        auto *b = control<wxButton>(c.id);
        ASSERT_NE(b, nullptr) << c.label;
        EXPECT_EQ(b->GetLabel(), c.label);
        EXPECT_EQ(b->GetToolTipText(), c.tip);
    }
    // Spline mode: sets on, file loading off; Free mode the reverse.
    EXPECT_FALSE(enabled(ID_LUT_LOAD_FILE));
    EXPECT_TRUE(enabled(ID_LUT_DELETE) && enabled(ID_LUT_SETS) && enabled(ID_LUT_SEND));
    wxCommandEvent pick(wxEVT_RADIOBOX, ID_LUT_CURVE_TYPE);
    pick.SetInt(0);
    control<wxRadioBox>(ID_LUT_CURVE_TYPE)->SetSelection(0);
    dialog->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(dialog->canvas()->model().curveType(), kvlut::CurveType::Free);
    EXPECT_TRUE(enabled(ID_LUT_LOAD_FILE));
    EXPECT_FALSE(enabled(ID_LUT_DELETE) || enabled(ID_LUT_SETS));

    dialog->Close();
    dialog = nullptr;
    kvtest::guiApp().flush();
    EXPECT_FALSE(cam->hasFlag(kCamLutEditorOpen));
}

TEST_F(LUTEditor, ACameraWithoutLUTOffersNothingToSendOrSave) {
    open("QS-D1024-28-CL-10");  // LUTFlags 0
    for (int id : {ID_LUT_SEND, ID_LUT_RECEIVE, ID_LUT_TARGET, ID_LUT_LOAD_FILE, ID_LUT_SAVE, ID_LUT_DELETE, ID_LUT_SETS})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_FALSE(dialog->canvas()->model().hasBuffers());
    dialog->send();
    dialog->save();
    EXPECT_TRUE(prompt.shown.empty()) << "a guarded action still asked for a file";
    shot("lut-editor-no-lut.png");
}

TEST_F(LUTEditor, PickedSetsLoadByTheirListNameAndDeleteFromTheStore) {
    {
        kvlut::LUTModel m;
        m.InitLUT(16);
        m.points()[2] = {0.4f, 0.9f};
        ASSERT_TRUE(SplineSetStore(5, m.pointArray()).Save("steep"));
    }
    open("QS-D1024-80-CL-8");
    auto *sets = control<wxComboBox>(ID_LUT_SETS);
    ASSERT_EQ(sets->GetCount(), 2u);
    // A list pick as some toolkits deliver it: the selection event alone.
    sets->SetSelection(1);
    wxCommandEvent pick(wxEVT_COMBOBOX, ID_LUT_SETS);
    pick.SetInt(1);
    dialog->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(dialog->setName(), "steep");
    EXPECT_EQ(dialog->canvas()->model().points()[2].x, 0.4f);
    EXPECT_EQ(dialog->canvas()->handles()[2].x, 16 + static_cast<int>(256 * 0.4f)) << "handle not moved to the point";

    dialog->deleteSet();
    EXPECT_EQ(sets->GetCount(), 1u);
    kvlut::LUTModel m;
    m.InitLUT(16);
    EXPECT_EQ(SplineSetStore(5, m.pointArray()).ListSets(), std::vector<std::string>{"(default)"});

    dialog->selectSet(0);
    EXPECT_EQ(dialog->canvas()->model().points()[2].x, 0.5f) << "(default) restores the default points";

    // A typed name is a new set: Save stores the points under it and lists it.
    sets->SetValue("mine");
    kvtest::guiApp().flush();
    EXPECT_EQ(dialog->setName(), "mine");
    dialog->save();
    EXPECT_EQ(sets->GetCount(), 2u);
    EXPECT_EQ(SplineSetStore(5, m.pointArray()).ListSets(), (std::vector<std::string>{"(default)", "mine"}));
    EXPECT_TRUE(prompt.shown.empty()) << "Save of a set asked for a file";
    // "(default)" typed over is never stored (refused as a set name, or, when
    // the toolkit selects the matching entry, saved to a file instead).
    sets->SetValue("(default)");
    kvtest::guiApp().flush();
    dialog->save();
    EXPECT_EQ(SplineSetStore(5, m.pointArray()).ListSets(), (std::vector<std::string>{"(default)", "mine"}));
}

TEST_F(LUTEditor, MouseEditingAndPainting) {
    open("QS-D1024-80-CL-8");
    LUTCanvas *canvas = dialog->canvas();
    // Spline mode: drag the middle handle up and to the right.
    mouse(wxEVT_LEFT_DOWN, 145, 145, true);
    mouse(wxEVT_MOTION, 150, 100, true);
    mouse(wxEVT_LEFT_UP, 150, 100, false);
    EXPECT_EQ(canvas->model().points()[2].x, (150 - 16) / 256.0f);
    EXPECT_EQ(canvas->model().points()[2].y, (256 - 100 + 16) / 256.0f);
    mouse(wxEVT_MOTION, 200, 200, true);
    EXPECT_EQ(canvas->handles()[2].x, 150) << "moved after the button was released";
    shot("lut-editor-spline.png");

    // Free mode: a steep step drawn as a curve joins its two levels.
    dialog->switchCurveType(kvlut::CurveType::Free);
    auto lut = canvas->model().lut();
    std::fill(lut.begin(), lut.begin() + 512, 0);
    std::fill(lut.begin() + 512, lut.end(), 255);
    wxBitmap bitmap(kCanvasSize, kCanvasSize, 24);
    {
        wxMemoryDC dc(bitmap);
        canvas->draw(dc);
    }
    wxImage image = bitmap.ConvertToImage();
    // Rows 17..271 between the two columns: each needs some blue (the line
    // may be antialiased over both columns).
    int joined = 0;
    for (int y = 17; y < 272; ++y) {
        bool bluish = false;
        for (int x : {16 + 127, 16 + 128})
            bluish |= image.GetBlue(x, y) > image.GetRed(x, y) + 60;
        joined += bluish;
    }
    EXPECT_GT(joined, 240) << "the jump between columns 127 and 128 is not joined";

    // A stroke with the left button held sets the column under the pointer.
    mouse(wxEVT_LEFT_DOWN, 16 + 10, 272 - 100, true);
    mouse(wxEVT_MOTION, 16 + 10, 272 - 100, true);
    mouse(wxEVT_LEFT_UP, 16 + 10, 272 - 100, false);
    EXPECT_EQ(lut[40], 100);
    mouse(wxEVT_MOTION, 16 + 20, 272 - 100, true);
    EXPECT_EQ(lut[80], 0) << "drew after the button was released";
    // A received-looking curve for the screenshot.
    for (size_t i = 0; i < lut.size(); ++i) lut[i] = static_cast<uint8_t>(255.0 * (i / 1023.0) * (i / 1023.0));
    canvas->Refresh();
    shot("lut-editor-free.png");
}

}  // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new kvtest::WxEnvironment);
    return RUN_ALL_TESTS();
}
