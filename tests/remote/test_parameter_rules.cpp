// The parameter dialog's rules against a simulated camera: what each rule
// writes to the camera's registers, what it logs and asks, and what it
// leaves in the controls.
#include "fake_camctl.h"
#include "kvcam.h"
#include "log.h"
#include "parameter_rules.h"
#include "sim1024_fixture.h"
#include "trigger_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using kvremote::ParameterRules;
using kvremote::TriggerControl;
using kvremote::VurIzaMode;
using Change = ParameterRules::VurIzaChange;

// Collects the program log for one test.
class LogCapture {
public:
    // Installs a sink that appends each (level, text) pair to lines and keeps the sink that
    // setLogSink hands back, so the destructor can put it back.
    LogCapture() {
        previous_ = kvremote::setLogSink([this](kvremote::LogLevel level, const std::string &text) {
            lines.emplace_back(level, text);
        });
    }
    // Restores the earlier sink, so log output after this object is gone no longer reaches a
    // lambda that captured this.
    ~LogCapture() { kvremote::setLogSink(previous_); }
    // Matches level and whole text together: a substring, or the same text at another level, does
    // not count.
    bool has(kvremote::LogLevel level, const std::string &text) const {
        return std::find(lines.begin(), lines.end(), std::make_pair(level, text)) != lines.end();
    }
    // Text for failure messages: one line per entry, the level as its integer value, a space, then
    // the text.
    std::string dump() const {
        std::string out;
        for (const auto &[level, text] : lines) out += std::to_string(static_cast<int>(level)) + " " + text + "\n";
        return out;
    }
    // Public so a test can clear it between table cases and see only that case's messages.
    std::vector<std::pair<kvremote::LogLevel, std::string>> lines;

private:
    kvremote::LogSink previous_;
};

// A simulated camera opened through KVCam, with the rules over it.
class ParameterRulesTest : public ::testing::Test {
protected:
    uint32_t typeCode = 10;  // 1024 x 1024, 8 bit, with LUTs
    std::unique_ptr<kvtest::SimCamera1024> sim;
    std::unique_ptr<kvremote::KVCam> cam;
    kvtest::ScriptedPrompt prompt;
    kvtest::RecordingShell shell;
    LogCapture log;
    std::unique_ptr<ParameterRules> rules;

    // The simulator is built with open = false, so KVCam::open does the opening itself through the
    // real camctl API; code receives the open result and is printed if the open fails.
    // rules->load() runs once here, so every test starts with the rules having read the camera.
    void SetUp() override {
        kvtest::Sim1024Options o;
        o.open = false;
        sim = std::make_unique<kvtest::SimCamera1024>(typeCode, o);
        int code = -1;
        cam = kvremote::KVCam::open(sim->port(), code, kvremote::camctlApi());
        ASSERT_NE(cam, nullptr) << code;
        ASSERT_EQ(code, 0);
        rules = std::make_unique<ParameterRules>(*cam, prompt, shell);
        rules->load();
    }
    // closePort is called only when the open in SetUp gave a camera.
    void TearDown() override {
        if (cam) cam->closePort();
    }

    kvsim::Camera1024 &camera() { return sim->camera; }
    // A 24-bit little-endian value from three consecutive byte registers: first, first + 1, first
    // + 2 holding 0x10, 0x27, 0x00 give 0x2710 = 10000.
    uint32_t reg24(int first) {
        return camera().reg(first) | camera().reg(first + 1) << 8 | static_cast<uint32_t>(camera().reg(first + 2)) << 16;
    }
    // Milliseconds to camera ticks, with jiffy() in seconds per tick (the tests convert back as
    // ticks * jiffy * 1000). The cast truncates, which is why register comparisons allow one tick.
    uint32_t ticks(float ms) { return static_cast<uint32_t>(ms / 1000.0f / cam->jiffy()); }
    // True when bit b of register reg is set.
    bool bit(int reg, int b) { return (camera().reg(reg) >> b & 1) != 0; }
    // The skim mode, 0 to 3, held in bits 5-6 of register 7.
    int skimMode() { return camera().reg(7) >> 5 & 3; }
};

// load already ran in SetUp; a second call must still give the camera's current state, field for
// field, against the registers it comes from.
TEST_F(ParameterRulesTest, LoadReadsTheCameraAsItIs) {
    const auto s = rules->load();
    EXPECT_EQ(s.sensorWidth, 1024);
    EXPECT_EQ(s.sensorHeight, 1024);
    EXPECT_GT(s.maxExposureMs, s.minExposureMs);
    EXPECT_NEAR(s.minExposureMs, 0.01f, 1e-6);
    ASSERT_TRUE(s.numberOfLuts.has_value());
    ASSERT_TRUE(s.linePause.has_value());
    EXPECT_EQ(*s.linePause, camera().reg(32));
    // Exposure from registers 15-17 and frame time from 21-23, both converted from ticks to
    // milliseconds.
    EXPECT_NEAR(s.timing.exposureMs, reg24(15) * cam->jiffy() * 1000.0f, 1e-3);
    EXPECT_NEAR(s.timing.frameMs, reg24(21) * cam->jiffy() * 1000.0f, 1e-3);
    // The rate is frames per second, 1000 ms over the frame time: a 20 ms frame gives 50.
    EXPECT_EQ(s.timing.rateText, kvremote::formatMs(1000.0f / s.timing.frameMs));
    std::vector<std::string> labels;
    for (const auto &m : s.bitModes) labels.push_back(m.label);
    // The bit-mode choices this 8-bit type code offers, in the order the dialog lists them.
    EXPECT_EQ(labels, (std::vector<std::string>{"8 Bit", "Gain 2X", "LUT mode", "LFSR"}));
    EXPECT_EQ(s.typeCode, 10);
}

// The frame time is first set to 2 ms with constant frame rate on, so that a 5 ms exposure cannot
// fit and the camera has to lengthen the frame. before keeps the old rate text so the check can
// show that it changed.
TEST_F(ParameterRulesTest, ExposureReachesTheRegisterInTicksAndTheFrameRateFollows) {
    rules->setFrameTime("2", true, false);
    const auto before = rules->timing();
    const auto t = rules->setExposure("5");
    ASSERT_TRUE(t.has_value());
    // One tick of tolerance for the truncation in ticks().
    EXPECT_NEAR(reg24(15), ticks(5.0f), 1.0);
    EXPECT_EQ(t->exposureText, "5.00");
    // 5 ms do not fit a 2 ms frame: the camera raised the frame time.
    EXPECT_GT(t->frameMs, 5.0f);
    EXPECT_NEAR(reg24(21) * cam->jiffy() * 1000.0f, t->frameMs, 1e-3);
    EXPECT_NE(t->rateText, before.rateText);
    // Passes when no status was set, or when the last one is not the error status.
    EXPECT_TRUE(shell.statuses.empty() || shell.statuses.back() != kvremote::kStatusError) << log.dump();
}

// Each call gets text that must not parse: a trailing unit, an empty string, and "nan", which a
// float parser would read. No byte may reach the camera, and exactly one "Value error" prompt must
// appear.
TEST_F(ParameterRulesTest, TextThatIsNoNumberChangesNothingOnTheCamera) {
    using Call = std::function<bool(ParameterRules &)>;
    const std::vector<std::pair<const char *, Call>> calls = {
        {"exposure", [](ParameterRules &r) { return r.setExposure("5 ms").has_value(); }},
        {"frame time", [](ParameterRules &r) { return r.setFrameTime("", true, false).has_value(); }},
        {"frame time nan", [](ParameterRules &r) { return r.setFrameTime("nan", true, false).has_value(); }},
    };
    for (const auto &[what, call] : calls) {
        // Both are cleared per case, so the prompt count and the wire log belong to the current
        // call only.
        prompt.shown.clear();
        camera().clearWireLog();
        EXPECT_FALSE(call(*rules)) << what;
        EXPECT_TRUE(camera().hostBytes().empty()) << what << ": the camera was spoken to";
        ASSERT_EQ(prompt.shown.size(), 1u) << what;
        EXPECT_EQ(prompt.shown[0].title, "Value error") << what;
    }
}

// A 20 ms exposure in a 50 ms frame, then a 10 ms frame: the camera keeps the 10 ms frame and
// shortens the exposure. The view has to report the shortened exposure from registers 15-17, not
// the 20 ms that was asked for.
TEST_F(ParameterRulesTest, FrameTimeShorterThanTheExposureShowsTheExposureTheCameraKept) {
    rules->setFrameTime("50", true, false);
    rules->setExposure("20");
    const auto v = rules->setFrameTime("10", true, false);
    ASSERT_TRUE(v.has_value());
    // Register 12 bit 1 is the constant-frame-rate flag that the second argument true sets.
    EXPECT_TRUE(bit(12, 1));
    EXPECT_LT(v->timing.exposureMs, 10.0f);
    EXPECT_NEAR(reg24(15) * cam->jiffy() * 1000.0f, v->timing.exposureMs, 1e-3);
    EXPECT_EQ(v->timing.frameText, "10.00");
}

// The steps depend on their order: skim is refused while register 12 bit 1 is clear, accepted once
// it is set, and removed again when the flag is cleared.
TEST_F(ParameterRulesTest, ConstantFrameRateAndSkimming) {
    // Skim asks for constant frame rate first.
    rules->setFrameTime("20", false, false);
    EXPECT_FALSE(bit(12, 1));
    EXPECT_FALSE(rules->setSkim(true, false));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "Skimming needs Constant FrameRate enabled\nin the Exposure/Trigger menu");
    EXPECT_EQ(prompt.shown[0].title, "Value error");
    EXPECT_EQ(prompt.shown[0].icon, kvremote::Icon::Error);
    // The refused skim left register 7 bits 5-6 at 0.
    EXPECT_EQ(skimMode(), 0);

    rules->setFrameTime("20", true, false);
    EXPECT_TRUE(bit(12, 1));
    EXPECT_TRUE(rules->setSkim(true, true));
    EXPECT_EQ(skimMode(), 1);

    // Turning constant frame rate off takes skimming with it.
    const auto v = rules->setFrameTime("20", false, true);
    ASSERT_TRUE(v.has_value());
    // The view asks the dialog to uncheck skimming, and the camera's skim mode is already back to
    // 0.
    EXPECT_TRUE(v->clearSkim);
    EXPECT_FALSE(bit(12, 1));
    EXPECT_EQ(skimMode(), 0);
    EXPECT_TRUE(log.has(kvremote::LogLevel::Warning, "CFR off conflicts with Skimming. Turning Skim off."));
}

// A 0.5 ms frame with the 0.01 ms minimum exposure keeps the frame short enough for a long line
// pause to lengthen it. Only 255, the first case, grows the frame and logs the warning. The cases
// after it find the frame already long enough: 3 comes back as 8, 300 is held to 255, and 40 is
// taken as is.
TEST_F(ParameterRulesTest, LinePauseShowsWhatTheCameraAccepted) {
    rules->setFrameTime("0.5", true, false);
    rules->setExposure("0.01");
    const uint32_t frameBefore = reg24(21);
    struct Case {
        int asked, shown;
        bool frameGrows;
    } cases[] = {{255, 255, true}, {3, 8, false}, {300, 255, false}, {40, 40, false}};
    for (const auto &c : cases) {
        // Cleared per case, so the warning check sees only this call's messages.
        log.lines.clear();
        const auto v = rules->setLinePause(c.asked);
        EXPECT_EQ(v.linePause, c.shown) << c.asked;
        EXPECT_EQ(camera().reg(32), c.shown) << c.asked;
        EXPECT_EQ(log.has(kvremote::LogLevel::Warning, "Frametime adjusted due to increased LinePause"), c.frameGrows)
            << c.asked << "\n" << log.dump();
        // After every case, the view's frame time matches registers 21-23.
        EXPECT_NEAR(v.timing.frameMs, reg24(21) * cam->jiffy() * 1000.0f, 1e-3);
    }
    // Over all the cases, the frame register ends above its starting value.
    EXPECT_GT(reg24(21), frameBefore);
}

// applyWindow index 0 is the main window. The cases are an exact window, a width of 130 that comes
// back as 132 with a warning, and a window in columns 0-447 that logs the stripe warning and sets
// line pause 32. Both limit queries give 24 and 1000, each for the other value.
TEST_F(ParameterRulesTest, WindowRule) {
    struct Case {
        int x, y, w, h;
        WOI shown;
        const char *warning;  // nullptr: none
        int linePause;        // -1: untouched
    } cases[] = {
        {448, 16, 128, 200, {448, 16, 128, 200}, nullptr, -1},
        {448, 0, 130, 100, {448, 0, 132, 100}, "Could not exactly set required WOI, rounding..", -1},
        {0, 0, 448, 64, {0, 0, 448, 64},
         "WOI values don't overlap middle stripe. Setting LinePause to 32. Please see QS-D1024 user manual.", 32},
    };
    // For every case, registers 28/29 (low 10 bits) must hold x + width - 1 of the window shown:
    // 448 + 128 - 1 = 575 for the first case, 0 + 132 - 1 = 131 for the second.
    for (const auto &c : cases) {
        log.lines.clear();
        // Register 32 is reset to 20 before each case, so a case that leaves line pause alone
        // reads 20 instead of the previous case's value.
        camera().setReg(32, 20);
        const auto v = rules->applyWindow(0, c.x, c.y, c.w, c.h);
        EXPECT_EQ(v.window.x, c.shown.x);
        EXPECT_EQ(v.window.y, c.shown.y);
        EXPECT_EQ(v.window.width, c.shown.width) << c.x << "," << c.w;
        EXPECT_EQ(v.window.height, c.shown.height);
        EXPECT_TRUE(log.has(kvremote::LogLevel::Status, "set ROI"));
        if (c.warning != nullptr) {
            EXPECT_TRUE(log.has(kvremote::LogLevel::Warning, c.warning)) << log.dump();
        }
        // linePause has a value only when the rule changed it; -1 stands for no value in the
        // table.
        EXPECT_EQ(v.linePause.value_or(-1), c.linePause);
        EXPECT_EQ(camera().reg(32), c.linePause < 0 ? 20 : c.linePause);
        // x1 in registers 28/29.
        EXPECT_EQ((camera().reg(28) | camera().reg(29) << 8) & 0x3FF, c.shown.x + c.shown.width - 1);
    }
    EXPECT_EQ(rules->maxWidthFor(1000), 24);
    EXPECT_EQ(rules->maxHeightFor(24), 1000);
}

// The main window is set to height 512 first, so that after a mask is applied, a fresh read can
// show that the main window kept its height.
TEST_F(ParameterRulesTest, AMaskTakesTheLineRangeAndLeavesTheMainWindow) {
    rules->applyWindow(0, 448, 0, 128, 512);
    camera().clearWireLog();
    const auto v = rules->applyWindow(3, 0, 100, 1024, 50);  // "Mask 3"
    EXPECT_EQ(v.window.y, 100);
    // Mask 2: start 100 in banks 1/2, end + 1 = 150 in banks 3/4.
    EXPECT_EQ(camera().bankReg(1, 48 + 2), 100);
    EXPECT_EQ(camera().bankReg(2, 48 + 2), 0);
    EXPECT_EQ(camera().bankReg(3, 48 + 2), 150);
    EXPECT_EQ(camera().bankReg(4, 48 + 2), 0);
    // readWOI reads the window back from the camera, so the height checked is not a value cached
    // before the mask was written.
    cam->readWOI();
    EXPECT_EQ(cam->woi().height, 512);
}

// The slider is held to 65535 and its low 6 bits are dropped. 12345 (0x3039) gives 12288 (0x3000),
// and DAC 3 holds 12288 >> 6 = 192. 70000 is first held to 65535 and gives 0xFFC0 = 65472, so DAC
// 3 holds 1023. load must report the same word back.
TEST_F(ParameterRulesTest, SkimVoltageRoundTrips) {
    for (float slider : {12345.0f, 0.0f, 65535.0f, 70000.0f}) {
        const int word = rules->setSkimVoltage(slider);
        const int expect = std::min(static_cast<int>(slider), 65535) & 0xFFC0;
        EXPECT_EQ(word, expect) << slider;
        EXPECT_EQ(camera().dac(3), expect >> 6) << slider;
        ASSERT_TRUE(rules->load().skimVoltage.has_value());
        EXPECT_EQ(*rules->load().skimVoltage, expect) << slider;
    }
}

// Each case runs its call, then checks only its own bits. The cases run in order on one camera, so
// each "off" case checks that the bit set by its "on" case is cleared again. Register 12 bit 0 is
// sync, register 7 bit 7 is high gain, register 12 bit 3 is masks. The LUT slot goes through the
// ActiveLUT property instead of a register.
TEST_F(ParameterRulesTest, SimpleControlsReachTheirRegisters) {
    struct Case {
        const char *what;
        std::function<void(ParameterRules &)> act;
        std::function<bool(kvsim::Camera1024 &)> holds;
    } cases[] = {
        {"Extern Sync", [](auto &r) { r.setSync(kvremote::SyncChoice::ExternSync); },
         [](auto &c) { return (c.reg(12) & 1) == 1; }},
        {"Free Running", [](auto &r) { r.setSync(kvremote::SyncChoice::FreeRunning); },
         [](auto &c) { return (c.reg(12) & 1) == 0; }},
        {"High Gain on", [](auto &r) { r.setHighGain(true); }, [](auto &c) { return (c.reg(7) & 0x80) != 0; }},
        {"High Gain off", [](auto &r) { r.setHighGain(false); }, [](auto &c) { return (c.reg(7) & 0x80) == 0; }},
        // 8-bit camera: LUT mode is code 8 in register 6 bits 2-3.
        {"LUT mode", [](auto &r) { r.setBitMode(12); }, [](auto &c) { return (c.reg(6) & 0x0C) == 0x08; }},
        {"8 Bit", [](auto &r) { r.setBitMode(0); }, [](auto &c) { return (c.reg(6) & 0x0C) == 0; }},
        {"Use Masks on", [](auto &r) { r.setMasksOn(true); }, [](auto &c) { return (c.reg(12) & 8) != 0; }},
        {"Use Masks off", [](auto &r) { r.setMasksOn(false); }, [](auto &c) { return (c.reg(12) & 8) == 0; }},
    };
    for (const auto &c : cases) {
        c.act(*rules);
        EXPECT_TRUE(c.holds(camera())) << c.what;
    }
    rules->setLutSlot(1);
    EXPECT_EQ(cam->intProperty("ActiveLUT"), 1);
    EXPECT_TRUE(shell.statuses.empty() || shell.statuses.back() != kvremote::kStatusError) << log.dump();
}

// The code is linear from 0x5000 at 0 % to 0xD000 at 100 %, a span of 32768, or 327.68 per
// percent. 50 % gives 20480 + 16384 = 0x9000. 33.3 % gives 20480 + 10911.7, truncated to 31391.
// Values below 0 or above 100 are held to the ends.
TEST(VurIzaCode, PercentToCode) {
    struct Case {
        float percent;
        int code;
    } cases[] = {{0, 0x5000}, {100, 0xD000}, {50, 0x9000}, {33.3f, 31391}, {-5, 0x5000}, {150, 0xD000}};
    for (const auto &c : cases) EXPECT_EQ(kvremote::vurIzaCode(c.percent), c.code) << c.percent;
    // vurIzaPercent maps 0x9000 back to exactly 50.
    EXPECT_FLOAT_EQ(kvremote::vurIzaPercent(0x9000), 50.0f);
}

TEST_F(ParameterRulesTest, VurIzaRule) {
    // Reads the 10-bit DAC value from bank 0, low register plus two bits of the next one, then
    // shifts it left 6 to the 16-bit code scale. This is why the expected codes below are masked
    // with 0xFFC0.
    auto voltage = [&](int low) {  // a channel-4 DAC word in bank 0
        return ((camera().bankReg(0, low + 1) & 3) << 8 | camera().bankReg(0, low)) << 6;
    };
    // A 10 ms exposure, so the check after VurIza2 can compare registers 18-20 with half of
    // registers 15-17.
    rules->setExposure("10");

    camera().clearWireLog();
    auto v = rules->setVurIza(VurIzaMode::Default, 80, 40, 50, false, 0, Change::Mode);
    // Default disables the sliders, and the empty wire log shows it sent nothing.
    EXPECT_FALSE(v.slidersEnabled);
    EXPECT_TRUE(camera().hostBytes().empty()) << "Default must leave the camera alone";

    v = rules->setVurIza(VurIzaMode::VurIza2, 80, 40, 50, false, 0, Change::Mode);
    EXPECT_TRUE(v.slidersEnabled);
    // VurIza2 sets register 6 bit 5. LL1 (80 %) goes to the DAC at 56/57 and LL2 (40 %) to the DAC
    // at 52/53.
    EXPECT_TRUE(bit(6, 5));
    EXPECT_EQ(voltage(56), kvremote::vurIzaCode(80) & 0xFFC0);
    EXPECT_EQ(voltage(52), kvremote::vurIzaCode(40) & 0xFFC0);
    EXPECT_NEAR(reg24(18), reg24(15) / 2.0, 1.0);

    // Per the table, the LL2 shown never exceeds LL1: it becomes min(ll1, ll2) whichever slider
    // moved, 30/40 giving 30 and 60/70 giving 60. The written DAC follows the LL2 shown, not the
    // LL2 asked for.
    struct Case {
        Change changed;
        float ll1, ll2, ll2Shown;
    } cases[] = {
        {Change::LL1, 30, 40, 30},  // LL1 lowered below LL2 takes LL2 along
        {Change::LL1, 60, 40, 40},
        {Change::LL2, 60, 70, 60},  // LL2 raised above LL1 goes back to LL1
        {Change::LL2, 60, 60, 60},
        {Change::LL2, 60, 20, 20},
        {Change::Comp, 60, 20, 20},
    };
    for (const auto &c : cases) {
        v = rules->setVurIza(VurIzaMode::VurIza2, c.ll1, c.ll2, 25, false, 0, c.changed);
        EXPECT_FLOAT_EQ(v.ll2, c.ll2Shown) << c.ll1 << "/" << c.ll2;
        EXPECT_EQ(voltage(52), kvremote::vurIzaCode(c.ll2Shown) & 0xFFC0) << c.ll1 << "/" << c.ll2;
    }

    // Off disables the sliders and clears register 6 bits 5 and 7.
    v = rules->setVurIza(VurIzaMode::Off, 60, 20, 25, false, 0, Change::Mode);
    EXPECT_FALSE(v.slidersEnabled);
    EXPECT_FALSE(bit(6, 5));
    EXPECT_FALSE(bit(6, 7));
}

// A refused confirmation writes nothing. After line pause 77 is set and the prompt is accepted,
// the store writes the EEPROM under one progress title, with progressOpen back at 0 and library
// progress reports recorded. Power-on then brings back 77 over the 9 written just before, so line
// pause is among the stored settings.
TEST_F(ParameterRulesTest, StoreInEepromAsksThenSavesWithProgress) {
    // Counters are reset so eepromWrites counts only this test's writes.
    camera().resetCounters();
    prompt.answers = {false};
    EXPECT_FALSE(rules->storeInEeprom());
    EXPECT_EQ(camera().eepromWrites(), 0);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].title, "Confirmation request");

    rules->setLinePause(77);
    prompt.answers = {true};
    EXPECT_TRUE(rules->storeInEeprom());
    EXPECT_GT(camera().eepromWrites(), 0);
    EXPECT_EQ(shell.progressTitles, std::vector<std::string>{"Please be patient / Saving parameters to EEPROM"});
    EXPECT_EQ(shell.progressOpen, 0);
    EXPECT_FALSE(shell.progress.empty()) << "the library's progress never reached the progress dialog";
    // The stored settings come back at power-on.
    camera().setReg(32, 9);
    camera().powerOn();
    EXPECT_EQ(camera().reg(32), 77);
}

TEST_F(ParameterRulesTest, FactoryResetNeedsAYes) {
    camera().clearWireLog();
    prompt.answers = {false};
    EXPECT_FALSE(rules->factoryReset());
    EXPECT_TRUE(camera().hostBytes().empty());
    // at(0) throws if no prompt was shown, which fails the test instead of reading past the end.
    EXPECT_NE(prompt.shown.at(0).text.find("DESTROY"), std::string::npos);

    prompt.answers = {true};
    // Once accepted, the reset talks to the camera, shows its own progress title, leaves
    // progressOpen at 0 and logs its status.
    EXPECT_TRUE(rules->factoryReset());
    EXPECT_FALSE(camera().hostBytes().empty());
    EXPECT_EQ(shell.progressTitles, std::vector<std::string>{"Please be patient / Restoring Factory Settings..."});
    EXPECT_EQ(shell.progressOpen, 0);
    EXPECT_TRUE(log.has(kvremote::LogLevel::Status, "Factory settings restored")) << log.dump();
}

// nextTriggerWord works on the word alone, with no camera. Per the table, Combined,
// ExposureStartStop and ProgrammedExposure set the low nibble to 3, 2 and 0, keeping the other
// bits (0x1F becomes 0x13). SyncHighActive sets or clears bit 7 and SlaveMode sets or clears bit
// 6.
TEST(TriggerWord, EachControlTouchesOnlyItsBits) {
    struct Case {
        uint32_t word;
        TriggerControl control;
        bool checked;
        uint32_t next;
    } cases[] = {
        {0xC2, TriggerControl::Combined, true, 0xC3},
        {0xC3, TriggerControl::ExposureStartStop, true, 0xC2},
        {0xC3, TriggerControl::ProgrammedExposure, true, 0xC0},
        {0xC3, TriggerControl::SyncHighActive, false, 0x43},
        {0x03, TriggerControl::SyncHighActive, true, 0x83},
        {0xC2, TriggerControl::SlaveMode, false, 0x82},
        {0x82, TriggerControl::SlaveMode, true, 0xC2},
        {0x1F, TriggerControl::Combined, true, 0x13},
    };
    // The failing word is printed in hex, together with the control's integer value.
    for (const auto &c : cases)
        EXPECT_EQ(kvremote::nextTriggerWord(c.word, c.control, c.checked), c.next)
            << std::hex << c.word << " control " << static_cast<int>(c.control);
}

// TriggerRules runs over the same opened camera. Four checked controls starting from the loaded
// word give 0xC3, which is logged in lowercase hex. Register 12 bit 7 and register 13 bit 3 are
// set, and a fresh load reads 0xC3 back.
TEST_F(ParameterRulesTest, TriggerModeReachesTheCamera) {
    kvremote::TriggerRules trigger(*cam, shell);
    uint32_t word = trigger.load();
    word = trigger.apply(word, TriggerControl::SlaveMode, true);
    word = trigger.apply(word, TriggerControl::SyncHighActive, true);
    word = trigger.apply(word, TriggerControl::ExposureStartStop, true);
    word = trigger.apply(word, TriggerControl::Combined, true);
    EXPECT_EQ(word, 0xC3u);
    EXPECT_TRUE(log.has(kvremote::LogLevel::Status, "Set Triggermode: c3"));
    EXPECT_EQ(camera().reg(13) & 7, 4);  // source 3 is register 13 bits 0-2 = 4
    EXPECT_TRUE(bit(13, 3));
    EXPECT_TRUE(bit(12, 7));
    EXPECT_EQ(trigger.load(), 0xC3u);
}

// The window rule's answer to a window off the middle stripe depends on the
// camera family; a scripted camera answers 3 for any type code.
TEST(WindowRuleByType, OffTheMiddleStripe) {
    // The scripted camera's setWOI answers 3 for every call, and the read stubs give a 0.02 s
    // frame and a 0.01 s exposure, so only the type code changes between iterations.
    kvtest::resetFake();
    static kvremote::CamctlApi api = kvtest::fakeApi();
    api.setWOI = [](void *, const WOI *) { return 3; };
    api.readFrameTime = [](void *) { return 0.02f; };
    api.readExposureTime = [](void *) { return 0.01f; };
    api.readSync = [](void *) { return 0; };
    api.readVurIza2 = [](void *, int *, int *, float *) { return 0; };
    // resetFake runs for every type, so propSets and the properties start empty. Each camera
    // starts with LinePause 20, so a set to 32 can be seen.
    for (int type : {10, 18, 19, 50, 51, 55, 56, 12}) {
        kvtest::resetFake();
        kvtest::fake().setInt("TypeCode", type);
        kvtest::fake().setInt("LinePause", 20, CV_SMALL);
        LogCapture log;
        kvtest::ScriptedPrompt prompt;
        kvtest::RecordingShell shell;
        int code = -1;
        auto cam = kvremote::KVCam::open("fake", code, api);
        ASSERT_NE(cam, nullptr);
        ParameterRules rules(*cam, prompt, shell);
        rules.load();
        const auto v = rules.applyWindow(0, 0, 0, 100, 100);
        // 18, 19, 50, 51, 55 and 56 are expected to log a readout switch and leave line pause
        // alone. 10 and 12 are expected to report line pause and set LinePause to 32 exactly once.
        const bool family640 = type == 18 || type == 19 || type == 50 || type == 51 || type == 55 || type == 56;
        EXPECT_EQ(log.has(kvremote::LogLevel::Status, "Switching readout mode"), family640) << type;
        EXPECT_EQ(v.linePause.has_value(), !family640) << type;
        // Counts the (LinePause, 32) entries among the recorded property sets; the check needs
        // exactly one.
        const bool setTo32 = std::count(kvtest::fake().propSets.begin(), kvtest::fake().propSets.end(),
                                        std::make_pair(std::string("LinePause"), 32)) == 1;
        EXPECT_EQ(setTo32, !family640) << type;
    }
}

}  // namespace

namespace {

// Answers that the simulated 1024-family camera never gives (a 640-family
// readout switch, a failing link) and the 640-family properties, from a
// scripted camera.
TEST(ParameterRulesScripted, ExposureAnswersAndCameraProperties) {
    static kvremote::CamctlApi api = kvtest::fakeApi();
    // A static local can be read inside the captureless lambdas below, which stay convertible to
    // the API's function pointers; changing it changes what setExposureTime answers.
    static int exposureAnswer = 0;
    api.setExposureTime = [](void *, float) { return exposureAnswer; };
    api.readFrameTime = [](void *) { return 0.02f; };
    api.readExposureTime = [](void *) { return 0.005f; };
    api.readSync = [](void *) { return 0; };
    api.readVurIza2 = [](void *, int *, int *, float *) { return 0; };
    kvtest::resetFake();
    kvtest::fake().setInt("GainR", 10, CV_SMALL);
    kvtest::fake().setInt("FastMode", 0, CV_SMALL);
    LogCapture log;
    kvtest::ScriptedPrompt prompt;
    kvtest::RecordingShell shell;
    int code = -1;
    auto cam = kvremote::KVCam::open("fake", code, api);
    ASSERT_NE(cam, nullptr);
    ParameterRules rules(*cam, prompt, shell);
    // Only GainR was defined, so load reports one colour gain, and FastMode 0 comes back as
    // fastMode.
    const auto s = rules.load();
    ASSERT_EQ(s.colourGains.size(), 1u);
    EXPECT_EQ(s.colourGains[0], std::make_pair(std::string("GainR"), 10));
    EXPECT_EQ(s.fastMode, 0);

    // Answer 3 logs a readout switch, but the view still shows the exposure asked for. The rate is
    // 50.00 because the stubbed frame time is 0.02 s.
    exposureAnswer = 3;
    auto t = rules.setExposure("5");
    ASSERT_TRUE(t.has_value());
    EXPECT_TRUE(log.has(kvremote::LogLevel::Status, "Switching readout mode"));
    EXPECT_EQ(t->exposureText, "5.00");
    EXPECT_EQ(t->rateText, "50.00");

    // A timeout answer leaves the shell's last status on the error status.
    exposureAnswer = KV_ERR_TIMEOUT;
    rules.setExposure("5");
    ASSERT_FALSE(shell.statuses.empty());
    EXPECT_EQ(shell.statuses.back(), kvremote::kStatusError);

    rules.setColourGain("GainR", 17);
    rules.setFastMode(true);
    // Colour gain and fast mode go to the camera as property sets: (GainR, 17) and (FastMode, 1)
    // with true.
    const auto &sets = kvtest::fake().propSets;
    EXPECT_NE(std::find(sets.begin(), sets.end(), std::make_pair(std::string("GainR"), 17)), sets.end());
    EXPECT_NE(std::find(sets.begin(), sets.end(), std::make_pair(std::string("FastMode"), 1)), sets.end());
}

}  // namespace
