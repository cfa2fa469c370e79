// KVRemote's frame and browser against simulated 1024-family cameras.
#include "gui_harness.h"

#include "about_dialog.h"
#include "cam_info_box.h"
#include "camera_browser.h"
#include "hex_file.h"
#include "kvcam.h"
#include "sim1024_fixture.h"

#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/menu.h>

#include <cstdio>

using namespace kvremote;
using kvtest::GuiTest;
using kvtest::SimCamera1024;

namespace {

// Options for a simulated 1024-family camera with the given serial and header layout; with open
// left false, each test opens the camera itself through the browser's open or openForRecovery.
kvtest::Sim1024Options served(uint32_t serial, kvsim::HeaderVariant header = kvsim::HeaderVariant::Current) {
    kvtest::Sim1024Options o;
    o.serial = serial;
    o.header = header;
    o.open = false;
    return o;
}

// Texts of the root's direct children in tree order; the same cookie must be passed to
// GetFirstChild and every GetNextChild, or the walk restarts or stops early.
std::vector<std::string> children(CameraBrowser &tree) {
    std::vector<std::string> out;
    wxTreeItemIdValue cookie;
    for (auto c = tree.GetFirstChild(tree.GetRootItem(), cookie); c.IsOk();
         c = tree.GetNextChild(tree.GetRootItem(), cookie))
        out.push_back(tree.GetItemText(c).utf8_string());
    return out;
}

// One expected info-box line: the name right-aligned in 24 columns, so "WOI" becomes 21 blanks,
// "WOI : 0 0 1024 1024" and a newline. A name longer than 24 is not cut, and a value that would
// pass 256 bytes is cut by snprintf.
std::string line24(const char *name, const std::string &value) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%24s : %s\n", name, value.c_str());
    return buf;
}

}  // namespace

// The state right after start-up with one simulated port: title, status text, the port list under
// "Ports" and a first selection, with nothing that needs an open camera enabled.
TEST_F(GuiTest, StartUpShowsTitleStatusAndPorts) {
    SimCamera1024 sim(10, served(1000));
    startFrame(sim.port());
    EXPECT_EQ(frame->GetTitle(), "KVRemote v0.65");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0).utf8_string(), "Status OK");
    CameraBrowser &tree = *frame->browser();
    EXPECT_EQ(tree.GetItemText(tree.GetRootItem()), "Ports");
    auto ports = children(tree);
    // Other ports may be listed as well; only the simulated one must be among them.
    EXPECT_NE(std::find(ports.begin(), ports.end(), sim.port()), ports.end()) << sim.port();
    EXPECT_TRUE(tree.GetSelection().IsOk()) << "first port selected";
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabledTop(1)) << "Tools enabled without a camera";
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(ID_REGISTERS));
    EXPECT_FALSE(frame->expert());
}

// A first start with no stored geometry gives the standard rectangle; each case then stores keys
// under WindowPositions/MainWindow and starts a fresh frame.
TEST_F(GuiTest, GeometryRestoreRules) {
    startFrame("");
    wxRect standard = frame->GetRect();
    closeFrame();
    EXPECT_EQ(standard.GetPosition(), wxPoint(20, 20));
    EXPECT_EQ(standard.GetWidth(), 500);

    // The "limits" case shows the rules: negative positions become 0 and the size is raised to at
    // least 200 by 150; a missing key drops the whole stored rectangle.
    struct Case {
        const char *what;
        const char *stored;
        wxRect expected;  // empty: the constructor geometry
    } cases[] = {
        {"all four keys", "x=30\ny=40\nw=420\nh=300\n", wxRect(30, 40, 420, 300)},
        {"limits", "x=-5\ny=-9\nw=150\nh=100\n", wxRect(0, 0, 200, 150)},
        {"missing h", "x=30\ny=40\nw=420\n", wxRect()},
        {"missing x", "y=40\nw=420\nh=300\n", wxRect()},
    };
    for (const auto &c : cases) {
        writeConfig(std::string("[WindowPositions/MainWindow]\n") + c.stored);
        startFrame("");
        wxRect got = frame->GetRect();
        // A default wxRect has zero size and so is empty, which is how the cases without a
        // rectangle fall back to the standard one.
        wxRect want = c.expected.IsEmpty() ? standard : c.expected;
        EXPECT_EQ(got, want) << c.what << ": got " << got.x << "," << got.y << " " << got.width << "x"
                             << got.height;
        closeFrame();
    }
}

// Closing a normal frame stores its rectangle; a second close while iconised must leave the file
// exactly as the first close wrote it.
TEST_F(GuiTest, ClosingKeepsGeometryUnlessMinimised) {
    startFrame("");
    frame->SetSize(50, 60, 420, 310);
    closeFrame();
    std::string stored = readConfig();
    EXPECT_NE(stored.find("x=50\ny=60\nw=420\nh=310"), std::string::npos) << stored;

    startFrame("");
    frame->SetSize(70, 80, 400, 300);
    frame->Iconize(true);
    kvtest::guiApp().flush();
    // Without a window manager the iconise request may have no effect, and then the minimised case
    // cannot be tested.
    if (!frame->IsIconized()) GTEST_SKIP() << "the X server without a window manager cannot iconise";
    closeFrame();
    EXPECT_EQ(readConfig(), stored);
}

// The stored key is used as it stands: missing or 0 leaves expert mode off, and any other value
// such as 1 or 7 turns it on, with the log line present exactly when it is on.
TEST_F(GuiTest, ExpertEntry) {
    struct Case {
        const char *stored;
        bool expert;
    } cases[] = {{"", false}, {"v9k2d7q1z=0\n", false}, {"v9k2d7q1z=1\n", true}, {"v9k2d7q1z=7\n", true}};
    for (const auto &c : cases) {
        writeConfig(c.stored);
        startFrame("");
        EXPECT_EQ(frame->expert(), c.expert) << c.stored;
        EXPECT_EQ(logText().find("Running in expert mode!") != std::string::npos, c.expert) << c.stored;
        closeFrame();
    }
}

// Both serials give the same model name for type code 10; only serial 999 is a prototype, shown by
// a red item background and a log line.
TEST_F(GuiTest, OpeningMarksModelNameAndPrototypes) {
    for (uint32_t serial : {999u, 1000u}) {
        SimCamera1024 sim(10, served(serial));
        startFrame(sim.port());
        CameraBrowser &tree = *frame->browser();
        wxTreeItemId item = tree.findPort(sim.port());
        ASSERT_TRUE(item.IsOk());
        tree.SelectItem(item);
        KVCam *cam = tree.open(item);
        ASSERT_NE(cam, nullptr) << logText();
        EXPECT_EQ(tree.GetItemText(item), "QS-D1024-80-CL-8");
        EXPECT_EQ(cam->modelName(), "QS-D1024-80-CL-8");
        EXPECT_TRUE(tree.IsBold(item));
        EXPECT_EQ(tree.GetItemBackgroundColour(item) == *wxRED, serial == 999) << serial;
        EXPECT_EQ(logText().find("This camera is a prototype!") != std::string::npos, serial == 999) << serial;
        EXPECT_EQ(activeCamera(), cam);
        EXPECT_TRUE(frame->GetMenuBar()->IsEnabledTop(1));
        // No prompt may appear during a clean open; front() is only evaluated when the list is not
        // empty, that is when the check fails.
        EXPECT_TRUE(prompt->shown.empty()) << prompt->shown.front().title;

        // The popup of a cleanly opened camera; "Configure..." waits for its dialog.
        std::unique_ptr<wxMenu> menu(tree.buildPopupMenu(item));
        // Four entries including "Configure..." are the popup of a camera that opened with a valid
        // header.
        std::vector<std::string> labels;
        for (auto *mi : menu->GetMenuItems()) labels.push_back(mi->GetItemLabelText().utf8_string());
        EXPECT_EQ(labels, (std::vector<std::string>{"Info...", "Reset", "Close", "Configure..."}));

        // Closing undoes every mark of the open: port name back, not bold, no item data, no active
        // camera, Tools disabled, status OK.
        tree.close();
        EXPECT_EQ(tree.GetItemText(item), sim.port());
        EXPECT_FALSE(tree.IsBold(item));
        EXPECT_EQ(tree.itemData(item), nullptr);
        EXPECT_EQ(activeCamera(), nullptr);
        EXPECT_FALSE(frame->GetMenuBar()->IsEnabledTop(1));
        EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0).utf8_string(), "Status OK");
        // The port is free again.
        EXPECT_NE(tree.open(item), nullptr);
        // Each serial gets its own simulated camera and a fresh frame, so the prototype marks of
        // one cannot carry into the next.
        closeFrame();
    }
}

// The symlink in the test home gives a port path over 63 characters; the item must still be found
// by that path while open, when its text shows the model, and open again after close.
TEST_F(GuiTest, LongPortNameCanBeOpenedAgainAfterClose) {
    // Stable device names under /dev/serial/by-id easily run past 63 characters.
    SimCamera1024 sim(10, served(1000));
    std::string link = (home / "usb-Korvelt_Camera_Link_Serial_Bridge_00012345-if00-port0").string();
    ASSERT_GT(link.size(), 63u);
    std::filesystem::create_symlink(sim.port(), link);
    startFrame(link);
    CameraBrowser &tree = *frame->browser();
    wxTreeItemId item = tree.findPort(link);
    ASSERT_TRUE(item.IsOk());
    tree.SelectItem(item);
    ASSERT_NE(tree.open(item), nullptr) << logText();
    EXPECT_EQ(tree.findPort(link), item) << "the open item is no longer found by its port";
    tree.close();
    EXPECT_EQ(tree.GetItemText(item).utf8_string(), link);
    EXPECT_NE(tree.open(item), nullptr) << logText();
}

// The info box is built directly on an opened camera, without the browser's info command.
TEST_F(GuiTest, InfoBoxListsEveryProperty) {
    SimCamera1024 sim(10, served(1234));
    startFrame(sim.port());
    CameraBrowser &tree = *frame->browser();
    wxTreeItemId item = tree.findPort(sim.port());
    tree.SelectItem(item);
    KVCam *cam = tree.open(item);
    ASSERT_NE(cam, nullptr);
    CamInfoBox box(frame, *cam);
    EXPECT_EQ(box.GetTitle(), "Camera Properties");
    std::string text = box.text()->GetValue().utf8_string();
    EXPECT_NE(text.find(line24("FirmwareVersion", "20")), std::string::npos) << text;
    EXPECT_NE(text.find(line24("NumberOfLUTs", "2")), std::string::npos) << text;
    EXPECT_NE(text.find(line24("WOI", "0 0 1024 1024")), std::string::npos) << text;
    // Every line is one name right-aligned in 24 columns, " : ", a value.
    size_t lines = 0;
    // Every line must end in a newline, be at least 27 characters long (24 for the name plus " :
    // ") and have the separator at column 24; an empty text yields no lines and fails the count
    // below.
    for (size_t pos = 0; pos < text.size(); ++lines) {
        size_t end = text.find('\n', pos);
        ASSERT_NE(end, std::string::npos);
        ASSERT_GE(end - pos, 27u) << text.substr(pos, end - pos);
        EXPECT_EQ(text.substr(pos + 24, 3), " : ") << text.substr(pos, end - pos);
        pos = end + 1;
    }
    EXPECT_GT(lines, 10u);
}

// A header with a bad check value still opens, but only for information: a warning is shown, the
// camera is not configurable and its popup lacks "Configure...".
TEST_F(GuiTest, InvalidHeaderCameraIsForInformationOnly) {
    SimCamera1024 sim(10, served(1500, kvsim::HeaderVariant::BadCheckValue));
    startFrame(sim.port());
    frame->setExpert(true);  // no help window in the way
    CameraBrowser &tree = *frame->browser();
    wxTreeItemId item = tree.findPort(sim.port());
    tree.SelectItem(item);
    KVCam *cam = tree.open(item);
    ASSERT_NE(cam, nullptr);
    EXPECT_FALSE(cam->hasFlag(kCamConfigurable));
    ASSERT_FALSE(prompt->shown.empty());
    EXPECT_EQ(prompt->shown[0].title, "Warning");
    std::unique_ptr<wxMenu> menu(tree.buildPopupMenu(item));
    EXPECT_EQ(menu->GetMenuItemCount(), 3u);
    tree.info();
    EXPECT_EQ(prompt->shown.back().title, "Unknown Camera");
    EXPECT_EQ(prompt->shown.back().text, "Camera header is invalid. Please update EEPROM");
}

// The dump reads the settings area and the header; 1056 bytes are 0x400 settings bytes plus 0x20
// header bytes, the same two ranges checked after recovery.
TEST_F(GuiTest, DumpThenRecoveryRestoresDamagedEeprom) {
    SimCamera1024 sim(10, served(1500));
    startFrame(sim.port());
    CameraBrowser &tree = *frame->browser();
    wxTreeItemId item = tree.findPort(sim.port());
    tree.SelectItem(item);
    ASSERT_NE(tree.open(item), nullptr);
    auto original = sim.camera.eepromImage();

    std::string file = (home / "dump.hex").string();
    prompt->files = {file};
    frame->dumpEeprom(false);
    ASSERT_TRUE(std::filesystem::exists(file)) << logText();
    EXPECT_NE(logText().find("Read 1056 bytes from EEPROM"), std::string::npos) << logText();

    // Damage settings and header.
    for (unsigned a : {0x20u, 0x60u, 0x3FFu, 0x7E0u, 0x7F0u, 0x7FFu})
        sim.camera.setEeprom(a, static_cast<uint8_t>(~original[a]));
    // What one reset routine looks like on the camera's side.
    sim.camera.resetCounters();
    // A plain reset measures how many resets one reset routine makes on the camera's side, so the
    // count after recovery can be compared with it.
    tree.reset();
    const int perReset = sim.camera.resets();
    ASSERT_GT(perReset, 0);
    sim.camera.resetCounters();
    prompt->shown.clear();
    prompt->files = {file};
    // files answers the file chooser and answers the Confirmation question; shown is cleared first
    // so titles lists only the recovery's own prompts.
    prompt->answers = {true};
    frame->recoverEeprom();
    std::vector<std::string> titles = prompt->titles();
    EXPECT_EQ(titles, (std::vector<std::string>{"Select EEPROM file", "Confirmation"}));
    auto now = sim.camera.eepromImage();
    // Each damaged address lies in one of these ranges: 0x20, 0x60 and 0x3FF in the settings,
    // 0x7E0, 0x7F0 and 0x7FF in the header.
    for (unsigned a = 0; a < 0x400; ++a) ASSERT_EQ(now[a], original[a]) << "address 0x" << std::hex << a;
    for (unsigned a = 0x7E0; a < 0x800; ++a) ASSERT_EQ(now[a], original[a]) << "address 0x" << std::hex << a;
    // The same count as a single reset routine means recovery reset the camera once, not once per
    // programmed block.
    EXPECT_EQ(sim.camera.resets(), perReset) << "camera reset after programming";
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0).utf8_string(), "Status OK");
    EXPECT_EQ(logText().find("EEPROM Download cancelled!"), std::string::npos) << logText();
}

// Before any open fails the popup offers only the two open commands; after a failed full open the
// recovery entry is added.
TEST_F(GuiTest, PortPopupRecoversACameraThatNoLongerOpens) {
    // Size code 134 puts the header beyond byte access: every full open fails.
    SimCamera1024 sim(10, served(1500, kvsim::HeaderVariant::Size4096));
    startFrame(sim.port());
    CameraBrowser &tree = *frame->browser();
    wxTreeItemId item = tree.findPort(sim.port());
    tree.SelectItem(item);
    auto labels = [&] {
        std::unique_ptr<wxMenu> menu(tree.buildPopupMenu(item));
        std::vector<std::string> l;
        for (auto *mi : menu->GetMenuItems()) l.push_back(mi->GetItemLabelText().utf8_string());
        return l;
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"Open", "Open & Configure..."}));
    EXPECT_EQ(tree.open(item), nullptr);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Open", "Open & Configure...", "Open for EEPROM Recovery"}));

    // A repair file: the right size code and the camera's own header, nothing else.
    auto original = sim.camera.eepromImage();
    // The repair image holds only byte 0 and the header range 0x7E0 to 0x7FF marked kToWrite; byte
    // 0 is then set to 6 and the checksum recomputed, since byte 0 now differs from the camera's
    // own value.
    kvhex::HexImage image;
    image.resize(2048);
    image.serial = 1500;
    image.typeCode = 10;
    std::vector<kvhex::AddressRange> ranges{{0, 0}, {0x7E0, 0x7FF}};
    kvhex::markRanges(image, ranges);
    for (auto [first, last] : ranges)
        for (unsigned a = first; a <= last; ++a) {
            image.data[a] = original[a];
            image.flags[a] |= kvhex::kToWrite;
        }
    image.data[0] = 6;
    kvhex::updateChecksum(image);
    std::string file = (home / "repair.hex").string();
    ASSERT_TRUE(kvhex::writeHexFile(file, image));

    // The recovery open marks the camera raw and the item text, yet still enables Tools so the
    // recovery command can run.
    KVCam *raw = tree.openForRecovery(item);
    ASSERT_NE(raw, nullptr) << logText();
    EXPECT_TRUE(raw->hasFlag(kCamRaw));
    EXPECT_EQ(tree.GetItemText(item).utf8_string(), sim.port() + " (EEPROM recovery)");
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabledTop(1)) << "Tools menu off for the recovery camera";

    prompt->shown.clear();
    prompt->files = {file};
    prompt->answers = {true};
    frame->recoverEeprom();
    ASSERT_EQ(prompt->titles(), (std::vector<std::string>{"Select EEPROM file", "Confirmation"})) << logText();
    EXPECT_NE(prompt->shown.back().text.find("a QS-D1024-80-CL-8, type code 0010, serial 00001500."),
              std::string::npos)
        << prompt->shown.back().text;
    // The same KVCam object is reopened in full after programming: it loses kCamRaw, gains
    // kCamConfigurable and the item shows the model.
    EXPECT_EQ(sim.camera.eepromImage()[0], 6);
    // Reopened in full: the item shows the model and the camera is configurable.
    EXPECT_FALSE(raw->hasFlag(kCamRaw));
    EXPECT_TRUE(raw->hasFlag(kCamConfigurable));
    EXPECT_EQ(tree.GetItemText(item), "QS-D1024-80-CL-8");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0).utf8_string(), "Status OK");
    tree.close();
}

// Each help section, with or without an anchor, must open its page with the given title; the help
// window is quit before the About box is built.
TEST_F(GuiTest, HelpBookAndAboutBox) {
    startFrame("");
    struct Case {
        const char *section;
        const char *page;
        const char *heading;
    } cases[] = {
        {"ch01.html", "ch01.html", "KVRemote"},
        {"ch01s05.html#sec_eeprom_update", "ch01s05.html", "Recovering the camera EEPROM"},
        {"ch01s06.html#sec_calibration", "ch01s06.html", "Registers and calibration"},
    };
    for (const auto &c : cases) {
        frame->showHelp(c.section);
        kvtest::guiApp().flush();
        auto *window = frame->helpController()->GetHelpWindow();
        ASSERT_NE(window, nullptr) << c.section;
        std::string opened = window->GetHtmlWindow()->GetOpenedPage().utf8_string();
        EXPECT_NE(opened.find(c.page), std::string::npos) << c.section << " opened " << opened;
        EXPECT_EQ(window->GetHtmlWindow()->GetOpenedPageTitle().utf8_string(), c.heading) << c.section;
    }
    frame->helpController()->Quit();
    kvtest::guiApp().flush();

    AboutDialog about(frame);
    EXPECT_EQ(about.GetTitle(), "About KVRemote");
    std::string versions = about.versions()->GetValue().utf8_string();
    // rfind with position 0 only matches at the start, so this checks that the version text begins
    // with these two lines.
    EXPECT_EQ(versions.rfind("KVRemote version: 0.65\nDLL version: 0.65", 0), 0u) << versions;
    EXPECT_NE(versions.find("\n640-family DLL version: 0.65"), std::string::npos) << versions;
}

// The environment starts one wx application before the first test and cleans it up after the last,
// since wx can be started only once per program.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new kvtest::WxEnvironment);
    return RUN_ALL_TESTS();
}
