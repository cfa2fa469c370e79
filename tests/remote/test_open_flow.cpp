/*
 * Tests the checked open flow and the helpers the port browser uses, against the fake camera API.
 * openWithChecks receives the prompt, shell, expert switch and API through OpenEnv. Each test
 * scripts the fake and the prompt's answers, opens a camera, then checks the dialogs shown, the
 * shell's statuses and help pages, the captured log, and the fake's close and reset counts. Loops
 * reset prompt, shell and fake per case so answers and properties do not carry over. The last test
 * calls popupEntries as a plain function of camera state.
 */
#include "camera_commands.h"
#include "fake_camctl.h"
#include "log.h"
#include "open_flow.h"
#include "browser_rules.h"

#include <gtest/gtest.h>

using namespace kvremote;
using kvtest::fake;

namespace {

class OpenFlow : public ::testing::Test {
protected:
    kvtest::ScriptedPrompt prompt;
    kvtest::RecordingShell shell;
    std::vector<std::pair<LogLevel, std::string>> log;

    void SetUp() override {
        kvtest::resetFake();
        // Records each line with its level so logged() can match both; TearDown installs an empty
        // sink.
        setLogSink([this](LogLevel l, const std::string &t) { log.emplace_back(l, t); });
    }
    void TearDown() override { setLogSink({}); }

    std::unique_ptr<KVCam> open(bool expert = false) {
        OpenEnv env{prompt, shell, expert, kvtest::fakeApi()};
        return openWithChecks("/dev/ttyS1", env);
    }
    bool logged(LogLevel level, const std::string &text) const {
        for (const auto &[l, t] : log)
            if (l == level && t == text) return true;
        return false;
    }
};

}  // namespace

// Firmware 0x80 asks nothing and 0x81 to 0xFE are custom designs; with 0xFF, serials 1000 to 1387
// are unsupported, while 999 and 1388 suggest an EEPROM update and open help if refused.
TEST_F(OpenFlow, FirmwareAndSerialChooseTheQuestion) {
    struct Case {
        int firmware, serial;
        const char *title;  // null: no question
        const char *opening;
        bool helpOnNo;
    } cases[] = {
        {0x80, 1500, nullptr, "", false},
        {0x81, 1500, "Camera unsupported", "This is a custom design camera", false},
        {0xFE, 1500, "Camera unsupported", "This is a custom design camera", false},
        {0xFF, 1387, "Camera unsupported", "This camera is not supported by this software", false},
        {0xFF, 1000, "Camera unsupported", "This camera is not supported by this software", false},
        {0xFF, 1388, "EEPROM update suggested", "The camera was opened but there was a problem:\nThe camera EEPROM",
         true},
        {0xFF, 999, "EEPROM update suggested", "The camera was opened but there was a problem:\nThe camera EEPROM",
         true},
    };
    for (bool yes : {false, true}) {
        for (const auto &c : cases) {
            kvtest::resetFake();
            prompt = {};
            shell = {};
            fake().setInt("FirmwareVersion", c.firmware, CV_SMALL);
            fake().setInt("Serial", c.serial, CV_UINT32);
            prompt.answers = {yes};
            auto cam = open();
            std::string label = std::to_string(c.firmware) + "/" + std::to_string(c.serial) + (yes ? " yes" : " no");
            if (c.title == nullptr) {
                EXPECT_TRUE(prompt.shown.empty()) << label;
                EXPECT_TRUE(cam) << label;
                continue;
            }
            ASSERT_EQ(prompt.shown.size(), 1u) << label;
            EXPECT_EQ(prompt.shown[0].kind, "question") << label;
            EXPECT_EQ(prompt.shown[0].title, c.title) << label;
            // rfind from position 0 only matches at the start, so this checks that the text begins
            // with the expected opening.
            EXPECT_EQ(prompt.shown[0].text.rfind(c.opening, 0), 0u) << label << ": " << prompt.shown[0].text;
            EXPECT_EQ(cam != nullptr, yes) << label;
            // Answering no drops the camera and closes its port exactly once; yes keeps both.
            EXPECT_EQ(fake().closes, yes ? 0 : 1) << label << ": a refused camera keeps its port";
            bool help = !yes && c.helpOnNo;
            EXPECT_EQ(shell.help, help ? std::vector<std::string>{kHelpEepromUpdate} : std::vector<std::string>{})
                << label;
        }
    }
}

TEST_F(OpenFlow, ExpertModeOnlyWarnsAboutNewHeaders) {
    fake().setInt("FirmwareVersion", 0xFF, CV_SMALL);
    // Expert mode replaces the 0xFF question with a logged warning and still opens.
    auto cam = open(true);
    ASSERT_TRUE(cam);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_TRUE(logged(LogLevel::Warning, "Camera with old header!"));
}

TEST_F(OpenFlow, FailedOpenShowsTheLibraryText) {
    fake().openCode = -1019;
    EXPECT_FALSE(open());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].title, "Error");
    EXPECT_EQ(prompt.shown[0].icon, Icon::Error);
    // The fake's text for -1019 sits between fixed opening and advice lines.
    EXPECT_EQ(prompt.shown[0].text,
              "Could not open Camera:\nerror -1019\nMake sure the camera is properly connected to the right\n"
              "port and switched on.");
}

TEST_F(OpenFlow, UnacknowledgedModelIsRefusedAndItsPortReleased) {
    fake().openCode = 32;
    EXPECT_FALSE(open());
    ASSERT_EQ(prompt.titles(), std::vector<std::string>{"Warning"});
    EXPECT_EQ(prompt.shown[0].text.rfind("This camera model is not acknowledged", 0), 0u);
    EXPECT_EQ(fake().closes, 1);
}

TEST_F(OpenFlow, HeaderProblemKeepsCameraWithoutConfiguration) {
    for (bool expert : {false, true}) {
        kvtest::resetFake();
        prompt = {};
        shell = {};
        // Code 2 keeps the camera but without kCamConfigurable; only non-expert mode also shows
        // help.
        fake().openCode = 2;
        auto cam = open(expert);
        ASSERT_TRUE(cam);
        EXPECT_FALSE(cam->hasFlag(kCamConfigurable));
        ASSERT_EQ(prompt.titles(), std::vector<std::string>{"Warning"});
        EXPECT_NE(prompt.shown[0].text.find("problem:\nerror 2\nYou will have to reprogram"), std::string::npos);
        EXPECT_EQ(shell.help.size(), expert ? 0u : 1u);
    }
    // Checked once after the loop, since the log is never cleared between cases.
    EXPECT_TRUE(logged(LogLevel::Status, "Camera opened on port /dev/ttyS1"));
}

TEST_F(OpenFlow, ResetQuestionForListedTypeCodes) {
    struct Case {
        int type;
        bool asked;
    } cases[] = {{18, true}, {19, true}, {50, true}, {51, true}, {55, true}, {56, true}, {4, false}, {17, false}};
    for (const auto &c : cases) {
        for (bool yes : {false, true}) {
            kvtest::resetFake();
            prompt = {};
            shell = {};
            fake().setInt("TypeCode", c.type);
            prompt.answers = {yes};
            auto cam = open();
            ASSERT_TRUE(cam) << c.type;
            ASSERT_EQ(prompt.shown.size(), c.asked ? 1u : 0u) << c.type;
            if (!c.asked) continue;
            EXPECT_EQ(prompt.shown[0].title, "Camera reset suggested");
            EXPECT_EQ(fake().resets, yes ? 1 : 0) << c.type;
            EXPECT_EQ(cam->hasFlag(kCamWasReset), yes);
            if (yes) {
                EXPECT_EQ(shell.statuses, (std::vector<std::string>{kStatusResetting, kStatusOk}));
            }
            // Whether or not a reset ran, busyDepth must end at zero.
            EXPECT_EQ(shell.busyDepth, 0);
        }
    }
}

TEST_F(OpenFlow, LutFlagFromNumberOfLuts) {
    fake().setInt("NumberOfLUTs", 0, CV_SMALL);
    // The fake is not reset between the two opens, so the second sees NumberOfLUTs 2; open() is
    // dereferenced directly, so both must succeed.
    EXPECT_FALSE(open()->hasFlag(kCamHasLuts));
    fake().setInt("NumberOfLUTs", 2, CV_SMALL);
    EXPECT_TRUE(open()->hasFlag(kCamHasLuts));
}

TEST_F(OpenFlow, ReportErrorIgnoresUnknownProperty) {
    // KV_ERR_UNKNOWN_PROPERTY is dropped silently; other codes log "error N" and set the error
    // status.
    reportError(KV_ERR_UNKNOWN_PROPERTY, shell, kvtest::fakeApi());
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(shell.statuses.empty());
    reportError(KV_ERR_TIMEOUT, shell, kvtest::fakeApi());
    EXPECT_TRUE(logged(LogLevel::Error, "error -1018"));
    EXPECT_EQ(shell.statuses, std::vector<std::string>{kStatusError});
}

TEST_F(OpenFlow, InfoListingAlignsNamesAndListsEveryProperty) {
    kvtest::resetFake();
    fake().props.clear();
    fake().propOrder.clear();
    auto cam = open();
    ASSERT_TRUE(cam);
    // Properties added after the open still appear, so the listing queries the camera each time.
    EXPECT_EQ(infoListing(*cam), "") << "a camera without properties lists nothing";
    fake().setInt("TypeCode", 4);
    fake().setInt("ExposureTime", 0, CV_FLOAT);
    fake().props["ExposureTime"].value.f = 0.25f;
    // Names are right-aligned to 24 characters (16 spaces plus TypeCode's 8) in the order they
    // were added.
    EXPECT_EQ(infoListing(*cam), "                TypeCode : 4\n"
                                 "            ExposureTime : 0.25\n");
}

TEST(BrowserPopup, EntriesFollowCameraState) {
    using E = std::vector<std::pair<int, std::string>>;
    struct Case {
        const char *what;
        bool hasCamera;
        uint32_t flags;
        bool configurable;
        E entries;
        // Defaults to false, so only the failed-open case needs a sixth initializer.
        bool openFailed = false;
    } cases[] = {
        {"empty port", false, 0, true, {{0, "Open"}, {2, "Open && Configure..."}}},
        {"empty port, no dialog yet", false, 0, false, {{0, "Open"}}},
        {"port whose camera failed to open", false, 0, true,
         {{0, "Open"}, {2, "Open && Configure..."}, {5, "Open for EEPROM Recovery"}}, true},
        {"clean camera", true, kCamConfigurable, true, {{4, "Info..."}, {3, "Reset"}, {1, "Close"}, {2, "Configure..."}}},
        {"camera with a problem", true, 0, true, {{4, "Info..."}, {3, "Reset"}, {1, "Close"}}},
        {"camera opened for recovery", true, kCamRaw, true, {{4, "Info..."}, {3, "Reset"}, {1, "Close"}}},
        {"dialog open", true, kCamConfigurable | kCamDialogOpen, true, {{4, "Info..."}}},
        {"clean camera, no dialog yet", true, kCamConfigurable, false, {{4, "Info..."}, {3, "Reset"}, {1, "Close"}}},
    };
    for (const auto &c : cases) {
        E got;
        for (const auto &e : popupEntries(c.hasCamera, c.flags, c.configurable, c.openFailed))
            got.emplace_back(e.id, e.label);
        // Recovery appears only for the failed open; Configure needs configurable and, for a
        // camera, kCamConfigurable; kCamDialogOpen leaves just Info.
        EXPECT_EQ(got, c.entries) << c.what;
    }
}
