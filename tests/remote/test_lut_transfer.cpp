// The LUT editor's Send and Receive against a simulated camera (LUTFlags 0x2A:
// 1024 entries, two stored slots), and LUT files through the editor's rules.
#include "camctl.h"
#include "kvcam.h"
#include "log.h"
#include "lut_file.h"
#include "lut_transfer.h"
#include "sim1024_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace kvremote;
using kvlut::CurveType;
using kvlut::LUTModel;

namespace {

// Keeps only the latest status text; busy, help and progress calls are ignored, and progress never
// asks to stop.
class RecordingShell : public Shell {
public:
    void setStatus(const std::string &text) override { status = text; }
    void setBusy(bool) override {}
    void showHelp(const std::string &) override {}
    void beginProgress(const std::string &, const std::string &, bool, bool) override {}
    int updateProgress(int) override { return 0; }
    void endProgress() override {}
    std::string status = kStatusOk;
};

// A progress dialog that records what it is shown and stops after `stopAfter`
// updates when asked to.
class RecordingProgress : public TransferProgress {
public:
    void begin(const std::string &t, const std::string &m, int max) override {
        title = t;
        message = m;
        maximum = max;
        ++begun;
    }
    // onFirstUpdate runs before the first value is stored, so a test can inspect state at the
    // first progress report; the return is 1 once stopAfter updates have arrived, asking the
    // transfer to stop, and a stopAfter of 0 never stops it.
    int update(int value) override {
        if (values.empty() && onFirstUpdate) onFirstUpdate();
        values.push_back(value);
        return stopAfter > 0 && static_cast<int>(values.size()) >= stopAfter ? 1 : 0;
    }
    void end() override { ++ended; }
    std::string title, message;
    int maximum = 0, begun = 0, ended = 0, stopAfter = 0;
    std::vector<int> values;
    std::function<void()> onFirstUpdate;
};

class LUTTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        // The simulator starts unopened, so the camera is opened here through the real camctl API
        // on the simulator's port.
        sim = std::make_unique<kvtest::SimCamera1024>("QS-D1024-80-CL-8", kvtest::Sim1024Options{.open = false});
        int code = 0;
        cam = KVCam::open(sim->port(), code, kvremote::camctlApi());
        ASSERT_TRUE(cam) << code;
        // The geometry read from the camera must match the 1024-entry, two-slot layout before the
        // model is sized from it.
        auto g = readLUTGeometry(*cam);
        ASSERT_EQ(g.depth, 10);
        ASSERT_EQ(g.slots, 2);
        ASSERT_TRUE(model.InitLUT(g.entries()));
        // Captures every log line with an E:/S:/V: prefix so tests can check content and order;
        // the old sink is kept for TearDown.
        previousSink = setLogSink([this](LogLevel level, const std::string &text) {
            log.push_back((level == LogLevel::Error ? "E: " : level == LogLevel::Status ? "S: " : "V: ") + text);
        });
    }
    // The capturing sink is removed first, and the port is closed before cam and then the
    // simulator are destroyed, since cam talks over the simulator's port.
    void TearDown() override {
        setLogSink(previousSink);
        if (cam) cam->closePort();
        cam.reset();
        sim.reset();
    }
    int bitMode() { return cam->readCharacteristic(static_cast<int>(Characteristic::BitMode)); }
    std::vector<uint8_t> liveLUT() {
        std::vector<uint8_t> v(sim->camera.lutSize());
        for (unsigned k = 0; k < v.size(); ++k) v[k] = sim->camera.lut(k);
        return v;
    }
    std::vector<uint8_t> modelLUT() { return {model.lut().begin(), model.lut().end()}; }
    bool logged(const std::string &line) { return std::find(log.begin(), log.end(), line) != log.end(); }

    std::unique_ptr<kvtest::SimCamera1024> sim;
    std::unique_ptr<KVCam> cam;
    LUTModel model;
    RecordingShell shell;
    RecordingProgress progress;
    std::vector<std::string> log;
    LogSink previousSink;
};

TEST_F(LUTTransfer, SendToRAMEntersLUTModeFirstAndWritesTheSampledSpline) {
    ASSERT_EQ(cam->api().setBitMode(cam->handle(), 0), 0);
    int selected = 0;
    bool readyBeforeWrite = false;
    // Records, at the first progress update, whether the select callback already ran once and the
    // autoenable status was logged, i.e. both happen before LUT data goes out.
    progress.onFirstUpdate = [&] {
        readyBeforeWrite = selected == 1 && logged("S: Autoenabling LUT mode");
    };
    model.points()[2] = {0.5f, 0.8f};
    model.ComputeSpline();
    // setFeedback returns the previous callback, so swapping in null and back reads the current
    // one without changing it.
    const kvFeedbackFn feedback = cam->api().setFeedback(cam->handle(), nullptr);
    cam->api().setFeedback(cam->handle(), feedback);

    EXPECT_EQ(sendLUT(*cam, model, 0, progress, shell, [&] { ++selected; }), 0);
    EXPECT_TRUE(readyBeforeWrite) << "LUT mode was not selected and announced before the LUT went out";
    // Target 0 is RAM, so sendLUT moved the camera from bit mode 0 to 12.
    EXPECT_EQ(bitMode(), 12);
    // The expected bytes come from an independent 1024-entry model with the same control point,
    // filled from its spline.
    LUTModel expected;
    expected.InitLUT(1024);
    expected.points()[2] = {0.5f, 0.8f};
    expected.ComputeSpline();
    expected.FillLUTFromSpline();
    EXPECT_EQ(liveLUT(), std::vector<uint8_t>(expected.lut().begin(), expected.lut().end()));

    EXPECT_EQ(progress.title, "Transferring LUT to camera...");
    EXPECT_EQ(progress.message, "Please be patient");
    EXPECT_EQ(progress.maximum, 1024);
    EXPECT_EQ(progress.begun, 1);
    EXPECT_EQ(progress.ended, 1);
    ASSERT_FALSE(progress.values.empty());
    EXPECT_EQ(progress.values.back(), 1024);
    EXPECT_EQ(cam->api().setFeedback(cam->handle(), feedback), feedback) << "the previous feedback was not restored";
}

TEST_F(LUTTransfer, SendToASlotLeavesTheBitModeAlone) {
    ASSERT_EQ(cam->api().setBitMode(cam->handle(), 0), 0);
    int selected = 0;
    // Target 2 is stored slot 1, which the simulator keeps in second memory at 1024 + k; every
    // 97th entry is checked.
    EXPECT_EQ(sendLUT(*cam, model, 2, progress, shell, [&] { ++selected; }), 0);  // "EEPROM 1"
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(bitMode(), 0);
    EXPECT_FALSE(logged("S: Autoenabling LUT mode"));
    for (unsigned k = 0; k < 1024; k += 97)
        EXPECT_EQ(sim->camera.secondMemory(1024 + k), model.lut()[k]) << "slot 1 entry " << k;
}

TEST_F(LUTTransfer, ReceiveOfASlotShowsItsBytesInFreeMode) {
    std::vector<uint8_t> pattern(1024);
    for (unsigned k = 0; k < 1024; ++k) {
        // The cast wraps mod 256, e.g. k = 40 gives 281, stored as 25.
        pattern[k] = static_cast<uint8_t>(k * 7 + 1);
        sim->camera.setSecondMemory(k, pattern[k]);  // slot 0
    }
    // Target 1 reads slot 0, which the loop filled at second-memory offsets 0 to 1023.
    EXPECT_EQ(receiveLUT(*cam, model, 1, progress, shell), 0);
    EXPECT_EQ(model.curveType(), CurveType::Free);
    EXPECT_EQ(modelLUT(), pattern);
    EXPECT_EQ(progress.title, "Receiving LUT from camera...");
    model.FillLUTFromSpline();
    EXPECT_EQ(modelLUT(), pattern) << "Free mode keeps the received bytes";
}

TEST_F(LUTTransfer, CancelledSendStopsEarlyAndTheCameraStaysUsable) {
    // The first update already returns 1, so the send stops after one progress report.
    progress.stopAfter = 1;
    EXPECT_EQ(sendLUT(*cam, model, 0, progress, shell, {}), KV_ERR_CANCELLED);
    EXPECT_EQ(progress.values.size(), 1u) << "the transfer went on after the stop";
    EXPECT_EQ(shell.status, kStatusError);
    EXPECT_EQ(log.back(), std::string("E: ") + kvGetErrorString(KV_ERR_CANCELLED));
    // The first block of 16 went out, the rest did not.
    model.FillLUTFromSpline();
    EXPECT_EQ(sim->camera.lut(15), model.lut()[15]);
    EXPECT_NE(liveLUT(), modelLUT());
    // Usable: the bit mode reads back and a new Send goes through.
    EXPECT_EQ(bitMode(), 12);
    RecordingProgress again;
    EXPECT_EQ(sendLUT(*cam, model, 0, again, shell, {}), 0);
    EXPECT_EQ(liveLUT(), modelLUT());
}

TEST_F(LUTTransfer, FailedReceiveSwitchesToFreeAndKeepsTheLUT) {
    model.FillLUTFromSpline();
    const auto before = modelLUT();
    // Injects a simulated NAK for the receive and clears it straight after.
    sim->camera.injectFault(kvsim::Fault::Nak, -1, 200);
    int r = receiveLUT(*cam, model, 0, progress, shell);
    sim->camera.injectFault(kvsim::Fault::None);
    EXPECT_LT(r, 0);
    EXPECT_EQ(model.curveType(), CurveType::Free);
    // On failure the model still switches to Free but keeps its old bytes, and the progress dialog
    // is closed once.
    EXPECT_EQ(modelLUT(), before) << "a broken transfer replaced the LUT";
    EXPECT_EQ(shell.status, kStatusError);
    EXPECT_EQ(progress.ended, 1);
}

// Prompt that records messages.
class RecordingPrompt : public Prompt {
public:
    void message(const std::string &t, const std::string &title, Icon) override { messages.push_back(title + ": " + t); }
    bool askYesNo(const std::string &, const std::string &, Icon) override { return false; }
    std::string saveFileName(const std::string &, const std::string &, const std::string &) override { return {}; }
    std::string openFileName(const std::string &, const std::string &) override { return {}; }
    std::vector<std::string> messages;
};

TEST(LUTFiles, SaveLoadAndRefusals) {
    // The process id keeps this directory apart from other concurrent runs.
    const std::string dir = "/tmp/lut_editor_files_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    RecordingPrompt prompt;
    LUTModel spline, small;
    ASSERT_TRUE(spline.InitLUT(1024));
    ASSERT_TRUE(small.InitLUT(256));
    ASSERT_EQ(saveLUTFile(spline, dir + "/curve.hex", prompt), 0);
    ASSERT_EQ(saveLUTFile(small, dir + "/small.hex", prompt), 0);
    EXPECT_TRUE(prompt.messages.empty());

    LUTModel loaded;
    ASSERT_TRUE(loaded.InitLUT(1024));
    loaded.setCurveType(CurveType::Free);
    std::fill(loaded.lut().begin(), loaded.lut().end(), 0x33);
    // A 256-entry file into a 1024-entry model fails with kErrLutSize, shows one message naming
    // both sizes, and leaves the 0x33 fill untouched.
    EXPECT_EQ(loadLUTFile(loaded, dir + "/small.hex", prompt), kvhex::kErrLutSize);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], "Error: Invalid LUT hex file, Error -1024\nthe LUT file holds 256 entries; the LUT has 1024");
    EXPECT_EQ(loaded.lut()[500], 0x33);
    // A missing file returns -1, and its message carries error -1 with an empty detail line.
    EXPECT_EQ(loadLUTFile(loaded, dir + "/none.hex", prompt), -1);
    EXPECT_EQ(prompt.messages.back(), "Error: Invalid LUT hex file, Error -1\n");

    loaded.setCurveType(CurveType::Spline);
    // A matching file turns a Spline model into Free, and its bytes equal those the spline model
    // saved.
    ASSERT_EQ(loadLUTFile(loaded, dir + "/curve.hex", prompt), 0);
    EXPECT_EQ(loaded.curveType(), CurveType::Free);
    EXPECT_TRUE(std::equal(loaded.lut().begin(), loaded.lut().end(), spline.lut().begin()));

    EXPECT_EQ(saveLUTFile(spline, dir + "/no/such/dir/x.hex", prompt), -1);
    EXPECT_EQ(prompt.messages.back(),
              "Error: Could not write LUT file\nPossibly you're trying to overwrite\nan existing file.");
    std::filesystem::remove_all(dir);
}

TEST(EditorControls, EnablingFollowsTheCurveTypeAndTheLUT) {
    // With a LUT present, Spline enables remove and sets but not load, and Free is the reverse;
    // without a LUT every control is off.
    auto s = editorControls(CurveType::Spline, true);
    EXPECT_TRUE(s.send && s.receive && s.target && s.save && s.remove && s.sets);
    EXPECT_FALSE(s.load);
    auto f = editorControls(CurveType::Free, true);
    EXPECT_TRUE(f.send && f.receive && f.target && f.save && f.load);
    EXPECT_FALSE(f.remove || f.sets);
    for (auto t : {CurveType::Free, CurveType::Spline}) {
        auto n = editorControls(t, false);
        EXPECT_FALSE(n.send || n.receive || n.target || n.load || n.save || n.remove || n.sets);
    }
    EXPECT_EQ(depthText(kvlut::geometryFromFlags(0x3A)), "Depth: 10 (1024 bytes)");
    // Choices are RAM followed by one entry per stored slot; targetCode maps choice 0 to the live
    // LUT and choice n to slot n - 1, e.g. 3 to 2, and gives no code for -1.
    EXPECT_EQ(targetChoices(3), (std::vector<std::string>{"RAM", "EEPROM 0", "EEPROM 1", "EEPROM 2"}));
    EXPECT_EQ(targetCode(0), kLiveLUTTarget);
    EXPECT_EQ(targetCode(3), 2);
    EXPECT_FALSE(targetCode(-1));
}

}  // namespace
