// The calibration rules against a simulated camera: which live property and
// which DAC channel each change reaches under the "High Gain" and "Skim"
// boxes, "Set Voltages", and the stored voltages (restore, store, expert mode).
#include "calibration.h"
#include "kvcam_on_sim.h"

using namespace kvremote;

namespace {

class CalibrationTest : public kvtest::KVCamOnSim {
protected:
    // A fresh environment is made per call from the open camera and the recording shell, with
    // expert mode off unless asked for.
    CalibrationEnv env(bool expert = false) { return CalibrationEnv{cam.get(), shell, expert}; }
    int dac(int channel) { return camera().dac(channel); }
    // A snapshot of all eight simulated DAC channels, used to prove that only the expected channel
    // moved.
    std::array<int, 8> dacs() {
        std::array<int, 8> out{};
        for (int i = 0; i < 8; ++i) out[static_cast<size_t>(i)] = dac(i);
        return out;
    }
    // Gives the position of a control id in CalibrationState::codes; the optional is dereferenced
    // unchecked, so the id must be a calibration voltage.
    static size_t index(int id) { return static_cast<size_t>(*calibrationIndex(id)); }
};

// A DAC word no channel of the simulated camera starts with.
constexpr long kWord = 0x1240;  // DAC value 73

}  // namespace

// Each case sets one code under a given box state and checks three things: any named property gets
// the whole word; the expected channel gets the word shifted right by 6, with exactly one DAC
// write; and no other channel moves. The low-gain offset reaches DAC 5 only with High Gain off and
// the high-gain offset only with it on.
TEST_F(CalibrationTest, EachVoltageReachesItsPropertyAndItsDacUnderItsBox) {
    struct Case {
        const char *what;
        int id;
        bool highGain, skim;
        const char *property;  // null: none
        int dacChannel;        // -1: no DAC word at all
    } cases[] = {
        {"Offset LowGain, High Gain off", ID_CAL_OFFSET_LOW, false, false, "IVoltageOffsetL", 5},
        {"Offset LowGain, High Gain on", ID_CAL_OFFSET_LOW, true, false, "IVoltageOffsetL", -1},
        {"Offset HighGain, High Gain off", ID_CAL_OFFSET_HIGH, false, false, "IVoltageOffsetH", -1},
        {"Offset HighGain, High Gain on", ID_CAL_OFFSET_HIGH, true, false, "IVoltageOffsetH", 5},
        {"VSkim, Skim off", ID_CAL_VSKIM, false, false, "IVoltageSkim", -1},
        {"VSkim, Skim on", ID_CAL_VSKIM, false, true, "IVoltageSkim", 3},
        {"VB1", ID_CAL_VB1, false, false, nullptr, 0},
        {"VB2", ID_CAL_VB2, true, true, nullptr, 1},
        {"VB3", ID_CAL_VB3, false, false, nullptr, 2},
        {"Channel6", ID_CAL_CH6, false, false, nullptr, -1},
        {"Channel7", ID_CAL_CH7, true, true, nullptr, -1},
    };
    long word = kWord;
    for (const auto &c : cases) {
        // The first case uses kWord + 0x40 = 0x1280, which is DAC value 74, and each later case
        // goes one DAC step higher.
        word += 0x40;  // a new word each time, so an earlier case cannot pass this one
        CalibrationState s;
        s.highGain = c.highGain;
        s.skim = c.skim;
        s.codes[index(c.id)] = word;
        auto before = dacs();
        int writesBefore = camera().dacWrites();
        calibrationChanged(c.id, s, env());

        if (c.property != nullptr) {
            EXPECT_EQ(cam->intProperty(c.property), word) << c.what;
        }
        auto after = dacs();
        if (c.dacChannel >= 0) {
            EXPECT_EQ(after[static_cast<size_t>(c.dacChannel)], word >> 6) << c.what;
            // The expected channel is put back in the after-snapshot, so the whole-array
            // comparison below judges only the other channels.
            after[static_cast<size_t>(c.dacChannel)] = before[static_cast<size_t>(c.dacChannel)];
            EXPECT_EQ(camera().dacWrites(), writesBefore + 1) << c.what;
        } else {
            EXPECT_EQ(camera().dacWrites(), writesBefore) << c.what;
        }
        EXPECT_EQ(after, before) << c.what << ": another DAC channel moved";
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Fixes two rules. Toggling a box changes only its register bit and leaves DAC 5 alone. Set
// Voltages then sends the offset that matches the current High Gain box, sends VSkim to DAC 3 only
// while Skim is on, and writes all properties.
TEST_F(CalibrationTest, GainBoxDoesNotResendTheOffsetSetVoltagesDoes) {
    CalibrationState s;
    s.codes[index(ID_CAL_OFFSET_LOW)] = kWord;
    s.codes[index(ID_CAL_OFFSET_HIGH)] = kWord + 0x400;
    s.codes[index(ID_CAL_VSKIM)] = kWord + 0x800;
    int offsetDac = dac(5), skimDac = dac(3);

    calibrationChanged(ID_CAL_OFFSET_HIGH, s, env());
    EXPECT_EQ(dac(5), offsetDac) << "High Gain is off";

    s.highGain = true;
    calibrationChanged(ID_CAL_HIGH_GAIN, s, env());
    // The test reads bit 7 of register 7 as the gain bit and bits 5..6 as the skim mode.
    EXPECT_EQ(camera().reg(7) & 0x80, 0x80) << "gain bit";
    EXPECT_EQ(dac(5), offsetDac) << "switching High Gain on re-sent the offset";

    setCalibrationVoltages(s, env());
    // (0x1240 + 0x400) >> 6 = 0x1640 >> 6 = 89.
    EXPECT_EQ(dac(5), (kWord + 0x400) >> 6) << "Set Voltages sends the high-gain offset";
    EXPECT_EQ(dac(3), skimDac) << "Skim is off";
    EXPECT_EQ(cam->intProperty("IVoltageOffsetL"), kWord);
    EXPECT_EQ(cam->intProperty("IVoltageSkim"), kWord + 0x800);

    s.skim = true;
    calibrationChanged(ID_CAL_SKIM, s, env());
    EXPECT_EQ((camera().reg(7) >> 5) & 3, 1) << "skim mode";
    s.highGain = false;
    calibrationChanged(ID_CAL_HIGH_GAIN, s, env());
    setCalibrationVoltages(s, env());
    EXPECT_EQ(dac(5), kWord >> 6) << "low-gain offset after High Gain off";
    EXPECT_EQ(dac(3), (kWord + 0x800) >> 6);

    // The boxes read back from the camera as the dialog opens.
    CalibrationState fresh;
    // A new state starts with both boxes false, so true values can only come from the camera's
    // register.
    readCalibrationBoxes(fresh, env());
    EXPECT_FALSE(fresh.highGain) << "the gain bit was not cleared: the box write is missing";
    EXPECT_TRUE(fresh.skim);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Store writes the stored voltages and never the DACs: the first three codes outside expert mode,
// all eight inside it. Restore fills the state without any DAC write.
TEST_F(CalibrationTest, StoreWritesThreeOrInExpertModeEightAndRestoreReadsThemBack) {
    for (bool expert : {false, true}) {
        CalibrationState stored;
        int writesBefore = camera().dacWrites();
        restoreCalibration(stored, env());
        EXPECT_EQ(camera().dacWrites(), writesBefore) << "restoring wrote a DAC word";

        CalibrationState changed = stored;
        // Each code moves up 5 DAC steps and wraps at 1024, so every stored value changes; 1023 <<
        // 6 becomes 4 << 6.
        for (auto &code : changed.codes) code = ((code >> 6) + 5) % 1024 << 6;
        storeCalibration(changed, env(expert));

        CalibrationState back;
        restoreCalibration(back, env());
        for (size_t i = 0; i < back.codes.size(); ++i) {
            // Codes that were not written must still hold what the first restore read.
            bool written = expert || i < 3;
            EXPECT_EQ(back.codes[i], written ? changed.codes[i] : stored.codes[i])
                << calibrationVoltages()[i].label << (expert ? " in" : " outside") << " expert mode";
        }
        EXPECT_EQ(camera().dacWrites(), writesBefore) << "store or restore wrote a DAC word";
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Both cases run every calibration call and must send no byte to the camera, leave the codes as
// they were set, and log only the one expected error. Calibration is switched off on the camera
// once; the first case passes no camera at all, the second a camera without that flag.
TEST_F(CalibrationTest, NoCameraOrNoReferenceVoltagesTouchNothing) {
    struct Case {
        const char *what;
        bool withCamera;
        const char *error;
    } cases[] = {
        {"no current camera", false, "Current camera not active!"},
        {"camera without reference voltages", true, "This camera does not support calibration."},
    };
    cam->clearFlags(kCamCalibration);
    for (const auto &c : cases) {
        errors.clear();
        // Expert mode is on, so a store that went ahead would try to write all eight voltages.
        CalibrationEnv e{c.withCamera ? cam.get() : nullptr, shell, true};
        CalibrationState s;
        s.codes.fill(kWord);
        s.highGain = s.skim = true;
        uint64_t before = camera().exchanges();
        // The loop relies on the calibration ids running contiguously from the low-gain offset to
        // Channel 7.
        for (int id = ID_CAL_OFFSET_LOW; id <= ID_CAL_CH7; ++id) calibrationChanged(id, s, e);
        setCalibrationVoltages(s, e);
        storeCalibration(s, e);
        restoreCalibration(s, e);
        readCalibrationBoxes(s, e);
        EXPECT_EQ(camera().exchanges(), before) << c.what << ": bytes went to the camera";
        EXPECT_EQ(s.codes[0], kWord) << c.what;
        ASSERT_FALSE(errors.empty()) << c.what;
        for (const auto &e : errors) EXPECT_EQ(e, c.error) << c.what;
    }
}

TEST_F(CalibrationTest, LibraryErrorsAreReported) {
    // A camera that stops answering: the property write fails and is reported.
    CalibrationState s;
    s.codes[index(ID_CAL_OFFSET_LOW)] = kWord;
    // The Nak fault is cleared right after the one call, so only that property write meets it; the
    // failure has to reach both the error log and the shell's status line.
    camera().injectFault(kvsim::Fault::Nak, -1);
    calibrationChanged(ID_CAL_OFFSET_LOW, s, env());
    camera().injectFault(kvsim::Fault::None);
    EXPECT_FALSE(errors.empty());
    EXPECT_NE(std::find(shell.statuses.begin(), shell.statuses.end(), kStatusError), shell.statuses.end());
}
