// Storing the current registers as power-on defaults.
#include "camera640_fixture.h"

namespace {

using kvsim::Pic640;

// The feedback calls of the running save, in order. SetUp clears this list and cancelAt before
// each test.
std::vector<int> progress;
int cancelAt = -1;

// Returning 1 at cancelAt makes the save stop with KV_ERR_CANCELLED.
int record(int p) {
    progress.push_back(p);
    return p == cancelAt ? 1 : 0;
}

class SaveConfig : public kvtest::Camera640 {
protected:
    void SetUp() override {
        open(0);
        progress.clear();
        cancelAt = -1;
        kvSetFeedback(handle, record);
    }
};

TEST_F(SaveConfig, ReportsEverySavedWordAndTheSettings) {
    ASSERT_EQ(kvSaveConfig(handle), 0);
    std::vector<int> expected;
    // There are 32 calls. The numbers up to 58 are word numbers: 0x2E is 46, 0x35 is 53, and
    // cancelling at 12 ends on W 0C. Word 11 is not saved, so no call reports 11.
    for (int n = 1; n <= 10; ++n) expected.push_back(n);
    for (int n = 12; n <= 23; ++n) expected.push_back(n);
    for (int n = 43; n <= 46; ++n) expected.push_back(n);
    for (int n : {53, 58, 80, 81, 82, 99}) expected.push_back(n);
    EXPECT_EQ(progress, expected);
}

TEST_F(SaveConfig, WordsHoldTheRegistersAndSettings) {
    struct Reg {
        int reg;
        uint16_t value;
        int word;
    };
    const Reg regs[] = {{0x01, 0x0011, 1}, {0x0A, 0x0002, 10}, {0x17, 0x0123, 0x17}, {0x2E, 0x000F, 0x2E},
                        {0x35, 0x0444, 0x35}, {0x3B, 0x0555, 58}};
    for (const auto &r : regs) ASSERT_EQ(kvWriteReg(handle, r.reg, r.value), 0);
    // Set on the PIC directly, so their words show whether the save touches them.
    pic.setSensorRegister(0x0B, 0x0999);  // not saved
    pic.setSensorRegister(0x3A, 0x0888);  // not saved: word 58 belongs to register 0x3B
    ASSERT_EQ(kvWriteReg(handle, 0x80, 0x42), 0);
    ASSERT_EQ(kvWriteReg(handle, 0x82, 0x05), 0);
    ASSERT_EQ(kvWriteReg(handle, 0x83, 0x07), 0);
    uint16_t word11 = pic.eepromWord(11);
    uint16_t word0x43 = pic.eepromWord(0x43);

    ASSERT_EQ(kvSaveConfig(handle), 0);
    for (const auto &r : regs)
        EXPECT_EQ(pic.eepromWord(r.word), r.value) << "word " << r.word << " for register " << r.reg;
    EXPECT_EQ(pic.eepromWord(11), word11);
    EXPECT_EQ(pic.eepromWord(0x40), 0x42);
    EXPECT_EQ(pic.eepromWord(0x41), 0x01);
    EXPECT_EQ(pic.eepromWord(0x42), 0x05);
    EXPECT_EQ(pic.eepromWord(0x43), word0x43) << "settings register 0x83 is not saved";

    // The restarted PIC comes up with what was saved.
    pic.setSensorRegister(0x35, 0);
    ASSERT_EQ(kvResetCamera(handle), 0);
    EXPECT_EQ(pic.sensorRegister(0x35), 0x0444);
    EXPECT_EQ(pic.settingsRegister(0), 0x42);
}

TEST_F(SaveConfig, CancelStopsAtOnce) {
    // Returning 1 at 12 stops the save right after word 12 is written: the log ends on W 0C and
    // nothing follows.
    cancelAt = 12;
    pic.clearLog();
    EXPECT_EQ(kvSaveConfig(handle), KV_ERR_CANCELLED);
    EXPECT_EQ(progress.back(), 12);
    EXPECT_EQ(log().back(), "W 0C 0000") << "the last word written is the one reported";
}

// Register 1 is cached since the open; after a write it is asked for again.
TEST_F(SaveConfig, FailedReadOrWordWriteEndsTheSave) {
    struct Case {
        bool forgetRegister;
        const char *failing;
    };
    // The injected fault hits the first command of the save. That is the write of word 1 while
    // register 1 is cached, or the read of register 1 after it was written. The save then returns
    // at once, and no progress is reported, since a call comes only after a word is saved. The
    // first case shows register 1 holds 2, so the second case writes the same value.
    for (const auto &c : {Case{false, "W 01 0002"}, Case{true, "G 05C 01"}}) {
        progress.clear();
        if (c.forgetRegister) {
            ASSERT_EQ(kvWriteReg(handle, 1, 2), 0);
        }
        pic.clearLog();
        pic.injectFault(Pic640::Fault::StatusFail);
        EXPECT_EQ(kvSaveConfig(handle), KV_ERR_EEPROM_BUSY) << c.failing;
        EXPECT_TRUE(progress.empty()) << c.failing;
        EXPECT_EQ(log(), std::vector<std::string>{c.failing}) << kvtest::joined(log());
    }
}

}  // namespace
