// The voltage control, the register dialog and the calibration dialog as the
// operator drives them: typed text and Enter, spin buttons, buttons, against
// simulated 1024-family cameras opened through the main window's browser.
#include "gui_harness.h"

#include "calibration_dialog.h"
#include "camera_browser.h"
#include "kvcam.h"
#include "log.h"
#include "register_dialog.h"
#include "register_entry.h"
#include "sim1024_fixture.h"
#include "voltage_control.h"

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>
#include <wx/treectrl.h>

using namespace kvremote;
using kvtest::GuiTest;
using kvtest::SimCamera1024;

namespace {

// Options with open turned off; the tests then open the camera themselves through the browser with
// openCamera.
kvtest::Sim1024Options served() {
    kvtest::Sim1024Options o;
    o.open = false;
    return o;
}

// Types `text` into `field` and presses Enter.
void typeEnter(wxTextCtrl *field, const wxString &text) {
    // ChangeValue sets the text without sending a text event, so the only event the field's
    // handler sees is the synthetic Enter, which carries the field's id and object as a real one
    // would.
    field->ChangeValue(text);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
    enter.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(enter);
}

// A missing id fails the test, and the ASSERT returns from this helper, so no event is sent.
void click(wxWindow *parent, int id) {
    wxWindow *button = parent->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// The spin event is delivered without moving the spin button's own position; only the control's
// handler reacts.
void spin(wxSpinButton *button, bool up) {
    wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// A parent that counts the voltage control's change notifications.
class VoltageHost : public wxFrame {
public:
    // The control gets id 4711; its change notifications reach this frame as button events, and
    // the handler records each id so the test can check that all of them carry 4711.
    VoltageHost() : wxFrame(nullptr, wxID_ANY, "host") {
        control = new VoltageControl(this, 4711, "VB1");
        Bind(wxEVT_BUTTON, [this](wxCommandEvent &e) { ids.push_back(e.GetId()); });
    }
    VoltageControl *control;
    std::vector<int> ids;
};

class RegCalTest : public GuiTest {
protected:
    // Starts the frame on a served camera and opens it through the browser.
    KVCam *openCamera(SimCamera1024 &sim) {
        startFrame(sim.port());
        CameraBrowser &tree = *frame->browser();
        wxTreeItemId item = tree.findPort(sim.port());
        EXPECT_TRUE(item.IsOk());
        tree.SelectItem(item);
        return tree.open(item);
    }
};

}  // namespace

TEST_F(GuiTest, VoltageControlShowsTypesSpinsAndNotifies) {
    auto *host = new VoltageHost;
    VoltageControl &vc = *host->control;
    // The starting code 0x8000 shows as 1.25 V, and the hex field shows it with the 0x prefix.
    vc.code = 0x8000;
    vc.refresh();
    EXPECT_EQ(vc.voltsField()->GetValue(), "1.25");
    EXPECT_EQ(vc.hexField()->GetValue(), "0x8000");

    std::vector<std::string> errors;
    // Only Error-level messages are captured; the sink in place before is kept and restored after
    // the cases.
    auto previous = setLogSink([&](LogLevel l, const std::string &t) {
        if (l == LogLevel::Error) errors.push_back(t);
    });
    // Each case acts on the control, then checks the code, both fields, and that at least one
    // notification was sent, even when the input was refused.
    struct Case {
        const char *what;
        std::function<void()> act;
        long code;
        const char *volts, *hex;
        const char *error;  // null: none logged
    } cases[] = {
        {"volts 1.25", [&] { typeEnter(vc.voltsField(), "1.25"); }, 0x8000, "1.25", "0x8000", nullptr},
        {"volts below 0.0625 Vref", [&] { typeEnter(vc.voltsField(), "0.05"); }, 0, "0.08", "0x0000", nullptr},
        {"hex as shown", [&] { typeEnter(vc.hexField(), "0x8040"); }, 0x8040, "1.25", "0x8040", nullptr},
        {"hex as decimal", [&] { typeEnter(vc.hexField(), "32768"); }, 0x8000, "1.25", "0x8000", nullptr},
        {"volts not a number", [&] { typeEnter(vc.voltsField(), "abc"); }, 0x8000, "1.25", "0x8000",
         "Illegal input, should be float"},
        {"volts not finite", [&] { typeEnter(vc.voltsField(), "inf"); }, 0x8000, "1.25", "0x8000",
         "Illegal input, should be float"},
        {"hex not a number", [&] { typeEnter(vc.hexField(), "0x80zz"); }, 0x8000, "1.25", "0x8000",
         "Illegal input, should be int"},
        {"coarse up", [&] { spin(vc.coarseSpin(), true); }, 0x8200, "1.27", "0x8200", nullptr},
        {"fine down", [&] { spin(vc.fineSpin(), false); }, 0x81C0, "1.27", "0x81c0", nullptr},
        {"hex beyond the range", [&] { typeEnter(vc.hexField(), "0xffff"); }, 0xFFC0, "2.42", "0xffc0", nullptr},
        {"fine up at the maximum", [&] { spin(vc.fineSpin(), true); }, 0xFFC0, "2.42", "0xffc0", nullptr},
        {"coarse down at 0", [&] { typeEnter(vc.hexField(), "0"); spin(vc.coarseSpin(), false); }, 0, "0.08",
         "0x0000", nullptr},
    };
    // The cases run in order on the same control, so each starts from the code the previous one
    // left: coarse up takes 0x8000 to 0x8200, fine down takes 0x8200 to 0x81C0 (a step of 0x40),
    // and 0xffff is stored as 0xFFC0, where fine up then stays.
    for (const auto &c : cases) {
        errors.clear();
        host->ids.clear();
        c.act();
        EXPECT_EQ(vc.code, c.code) << c.what;
        EXPECT_EQ(vc.voltsField()->GetValue().utf8_string(), c.volts) << c.what;
        EXPECT_EQ(vc.hexField()->GetValue().utf8_string(), c.hex) << c.what;
        EXPECT_FALSE(host->ids.empty()) << c.what << ": no notification";
        for (int id : host->ids) EXPECT_EQ(id, 4711) << c.what;
        // A refused input must log exactly the one expected message.
        if (c.error != nullptr)
            EXPECT_EQ(errors, std::vector<std::string>{c.error}) << c.what;
        else
            EXPECT_TRUE(errors.empty()) << c.what << ": " << errors.front();
    }
    setLogSink(previous);
    // Destroy leaves the deletion pending, and the flush carries it out before the test ends.
    host->Destroy();
    kvtest::guiApp().flush();
}

TEST_F(RegCalTest, RegisterDialogReadsWritesAndRereadsTheCurrentCamera) {
    SimCamera1024 sim(10, served());
    KVCam *cam = openCamera(sim);
    ASSERT_NE(cam, nullptr) << logText();
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(ID_REGISTERS));
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(ID_CALIBRATION));
    // The register is set before the dialog opens, so that the first row's read has a known value
    // to show.
    sim.camera.setReg(5, 0x4e);

    wxCommandEvent menu(wxEVT_MENU, ID_REGISTERS);
    // The dialog is opened through the frame's menu handler, and the flush lets it appear among
    // the frame's children before the search.
    frame->GetEventHandler()->ProcessEvent(menu);
    kvtest::guiApp().flush();
    RegisterDialog *dlg = nullptr;
    for (wxWindow *w : frame->GetChildren())
        if (auto *d = dynamic_cast<RegisterDialog *>(w)) dlg = d;
    ASSERT_NE(dlg, nullptr) << "Registers... opened no dialog";
    EXPECT_EQ(dlg->GetTitle(), "Registers");
    EXPECT_NE(dlg->info()->GetValue().Find("QS-D1024-80-CL-8 on " + sim.port()), wxNOT_FOUND)
        << dlg->info()->GetValue();

    RegisterEntry &row = *dlg->row(0);
    // An address typed with Enter reads that register, and the value is shown as bare lowercase
    // hex, here "4e".
    typeEnter(row.addressField(), "5");
    EXPECT_EQ(row.valueField()->GetValue(), "4e");

    RegisterEntry &second = *dlg->row(1);
    // Addresses are hex: "0c" is register 12, and Change writes a7 to it, reported in both the
    // status bar and the dialog's info.
    typeEnter(second.addressField(), "0c");
    second.valueField()->ChangeValue("a7");
    click(&second, ID_REG_CHANGE);
    EXPECT_EQ(sim.camera.reg(12), 0xa7);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "writeRegister: a7 to $0c");
    EXPECT_NE(dlg->info()->GetValue().Find("writeRegister: a7 to $0c"), wxNOT_FOUND);

    // The arrow buttons step the address by one and show it as two hex digits, so "05" becomes
    // "04" and back again.
    click(&row, ID_REG_DECREMENT);
    EXPECT_EQ(row.addressField()->GetValue(), "04");
    click(&row, ID_REG_INCREMENT);
    EXPECT_EQ(row.addressField()->GetValue(), "05");

    // "Reread all" fetches what the camera holds now.
    sim.camera.setReg(5, 0x11);
    // Both registers change behind the dialog's back, so only a fresh read can show 11 and 22.
    sim.camera.setReg(12, 0x22);
    click(dlg, ID_REGDLG_REREAD);
    EXPECT_EQ(row.valueField()->GetValue(), "11");
    EXPECT_EQ(second.valueField()->GetValue(), "22");

    // Choosing no port in the dialog's tree (its root) leaves no current
    // camera: rows log and touch nothing.
    dlg->ports()->SelectItem(dlg->ports()->GetRootItem());
    kvtest::guiApp().flush();
    EXPECT_EQ(activeCamera(), nullptr);
    EXPECT_NE(dlg->info()->GetValue().Find("none"), wxNOT_FOUND) << dlg->info()->GetValue();
    // The exchange counter proves that Reread made no camera traffic while no camera is current;
    // the log says why.
    uint64_t before = sim.camera.exchanges();
    click(dlg, ID_REGDLG_REREAD);
    EXPECT_EQ(sim.camera.exchanges(), before);
    EXPECT_NE(logText().find("Current camera not active!"), std::string::npos);

    // Choosing the camera's port in the dialog's own tree makes it current again.
    wxTreeCtrl &ports = *dlg->ports();
    wxTreeItemIdValue cookie;
    wxTreeItemId mine;
    // The port tree's top-level items are searched for the model name, since an open camera is
    // listed by its model rather than its port.
    for (auto c = ports.GetFirstChild(ports.GetRootItem(), cookie); c.IsOk();
         c = ports.GetNextChild(ports.GetRootItem(), cookie))
        if (ports.GetItemText(c) == "QS-D1024-80-CL-8") mine = c;
    ASSERT_TRUE(mine.IsOk()) << "the open camera is not listed by its model name";
    EXPECT_TRUE(ports.IsBold(mine));
    ports.SelectItem(mine);
    kvtest::guiApp().flush();
    EXPECT_EQ(activeCamera(), cam);

    dlg->Close();
    kvtest::guiApp().flush();
}

TEST_F(RegCalTest, CalibrationDialogDrivesDacsAndStoredVoltages) {
    SimCamera1024 sim(10, served());
    KVCam *cam = openCamera(sim);
    ASSERT_NE(cam, nullptr) << logText();
    // The dialog is only meaningful for a camera flagged for calibration.
    ASSERT_TRUE(cam->hasFlag(kCamCalibration));

    CalibrationDialog dlg(*frame);
    EXPECT_EQ(dlg.GetTitle(), "QS-D1024 Calibration");
    // Opening restores the stored voltages.
    auto vb1Stored = cam->intProperty("NV_IVoltageVB1");
    ASSERT_TRUE(vb1Stored);
    EXPECT_EQ(dlg.voltage(ID_CAL_VB1)->code, *vb1Stored);
    // Every entry of calibrationVoltages needs a control carrying the same label.
    for (const auto &v : calibrationVoltages()) {
        ASSERT_NE(dlg.voltage(v.id), nullptr) << v.label;
        EXPECT_EQ(dlg.voltage(v.id)->label(), v.label);
    }

    // Typing a voltage into VB1 sends its word to DAC channel 0.
    typeEnter(dlg.voltage(ID_CAL_VB1)->voltsField(), "1.25");
    // 1.25 V is code 0x8000, and the DAC receives it shifted right by 6: 0x8000 >> 6 = 512.
    EXPECT_EQ(sim.camera.dac(0), 512);

    // Offset HighGain waits for the High Gain box and "Set Voltages".
    int offsetDac = sim.camera.dac(5);
    typeEnter(dlg.voltage(ID_CAL_OFFSET_HIGH)->hexField(), "0x1240");
    // While High Gain is off, a typed Offset HighGain changes only the control and leaves DAC 5
    // alone.
    EXPECT_EQ(sim.camera.dac(5), offsetDac);
    // SetValue sends no event, so the checkbox event is built by hand with SetInt(1); it sets bit
    // 0x80 of register 7 but still sends nothing to DAC 5.
    dlg.highGainBox()->SetValue(true);
    wxCommandEvent box(wxEVT_CHECKBOX, ID_CAL_HIGH_GAIN);
    box.SetInt(1);
    box.SetEventObject(dlg.highGainBox());
    dlg.highGainBox()->GetEventHandler()->ProcessEvent(box);
    EXPECT_EQ(sim.camera.reg(7) & 0x80, 0x80);
    EXPECT_EQ(sim.camera.dac(5), offsetDac);
    click(&dlg, ID_CAL_SET_VOLTAGES);
    // Set Voltages sends the pending word: 0x1240 >> 6 = 73.
    EXPECT_EQ(sim.camera.dac(5), 0x1240 >> 6);

    // Store (not expert: three words), change the control, restore: the stored word is back.
    click(&dlg, ID_CAL_STORE);
    // Outside expert mode Store saves Offset HighGain, but VB1 keeps its earlier stored word.
    EXPECT_EQ(cam->intProperty("NV_IVoltageOffsetH"), 0x1240);
    EXPECT_EQ(cam->intProperty("NV_IVoltageVB1"), vb1Stored) << "VB1 stored outside expert mode";
    // With High Gain now on, the typed 0x2000 goes to a DAC; Restore then puts 0x1240 back into
    // the control with no further DAC write, so the count rises by exactly one.
    int writes = sim.camera.dacWrites();
    typeEnter(dlg.voltage(ID_CAL_OFFSET_HIGH)->hexField(), "0x2000");
    click(&dlg, ID_CAL_RESTORE);
    EXPECT_EQ(dlg.voltage(ID_CAL_OFFSET_HIGH)->code, 0x1240);
    EXPECT_EQ(dlg.voltage(ID_CAL_OFFSET_HIGH)->hexField()->GetValue(), "0x1240");
    EXPECT_EQ(sim.camera.dacWrites(), writes + 1) << "only the typed 0x2000 reaches a DAC";
}

// The wx environment is registered before RUN_ALL_TESTS so that every test here has it set up.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new kvtest::WxEnvironment);
    return RUN_ALL_TESTS();
}
