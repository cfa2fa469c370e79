// LUT transfer on a simulated camera: stored slots in the second memory, the
// live LUT memory, progress, cancellation, failures, and the bit mode.
#include "pty_pair.h"
#include "sim1024_fixture.h"

#include "eeprom1024_image.h"

#include <vector>

namespace {

// Every progress value handed to the feedback callback, in call order, so a test can compare the
// whole sequence; it outlives each test, so SetUp and the non-fixture tests clear it.
std::vector<int> reports;
// Number of reports after which record asks to cancel; SIZE_MAX never cancels, while 0 cancels on
// the very first report because the size is then 1 > 0.
size_t cancelAt = SIZE_MAX;
// Feedback callback: it logs the progress value, then returns 1 (stop) once more than cancelAt
// reports are stored, and 0 (go on) before that.
int record(int progress) {
    reports.push_back(progress);
    return reports.size() > cancelAt ? 1 : 0;
}

// Byte k is (7k + seed) mod 256, so seed 3 gives 3, 10, 17, ...; different seeds give different
// tables, so data read from the wrong slot fails the comparison.
std::vector<unsigned char> pattern(size_t n, unsigned seed) {
    std::vector<unsigned char> v(n);
    for (size_t k = 0; k < n; ++k) v[k] = static_cast<unsigned char>((k * 7 + seed) & 0xFF);
    return v;
}

// Camera type 10: LUTFlags 0x2A, two slots of 1024 entries.
class LUT : public kvtest::Sim1024Test {
protected:
    // The globals are reset before record is installed, so a cancel threshold or reports left by
    // an earlier test cannot leak into this one.
    void SetUp() override {
        Sim1024Test::SetUp();
        reports.clear();
        cancelAt = SIZE_MAX;
        kvSetFeedback(handle, record);
    }
    // Reads straight from the simulator, not through the library, so a test checks what actually
    // reached the camera.
    std::vector<unsigned char> secondMemory(unsigned from, size_t n) {
        std::vector<unsigned char> v(n);
        for (size_t k = 0; k < n; ++k) v[k] = camera().secondMemory(from + static_cast<unsigned>(k));
        return v;
    }
    // Sized by the simulator's own LUT size, which is 1024 for the camera type this fixture uses.
    std::vector<unsigned char> liveLUT() {
        std::vector<unsigned char> v(camera().lutSize());
        for (size_t k = 0; k < v.size(); ++k) v[k] = camera().lut(static_cast<unsigned>(k));
        return v;
    }
    // Bank mode off, LUT memory closed, EEPROM writing off.
    void expectCameraLeftClean() {
        EXPECT_EQ(camera().reg(14) & 1, 0) << "bank mode left on";
        // Register 6 bit 0 is checked with bank mode switched on in the simulator; bank mode is
        // switched back off afterwards, so the EEPROM check and later tests see the register state
        // the transfer left.
        camera().setReg(14, 1);
        EXPECT_EQ(camera().reg(6) & 1, 0) << "LUT memory left open";
        camera().setReg(14, 0);
        EXPECT_FALSE(camera().eepromWriteEnabled()) << "EEPROM writing left on";
    }
};

// Values 0, step, 2·step, ... below n; upTo(1024) is 0..1023, one report per entry.
std::vector<int> upTo(int n, int step = 1) {
    std::vector<int> v;
    for (int k = 0; k < n; k += step) v.push_back(k);
    return v;
}

TEST_F(LUT, StoredSlotsAreReadFromTheSecondMemory) {
    auto slot1 = pattern(1024, 3);
    // Slot 1 starts at address 1024 of the second memory, one slot length past slot 0.
    for (unsigned k = 0; k < 1024; ++k) camera().setSecondMemory(1024 + k, slot1[k]);
    // Slot numbers wrap around the two slots: 3 is slot 1.
    for (int which : {1, 3}) {
        // Cleared for each slot number, so each read's report sequence is compared on its own.
        reports.clear();
        // Filled with 0xEE so that entries the read never wrote show up in the comparison.
        std::vector<unsigned char> buf(1024, 0xEE);
        ASSERT_EQ(kvReadLUT(handle, which, buf.data()), 0) << "which " << which;
        EXPECT_EQ(buf, slot1) << "which " << which << ": first bytes " << kvtest::hex({buf.begin(), buf.begin() + 8});
        // Stored reads report once per entry, counting from 0 up to 1023.
        EXPECT_EQ(reports, upTo(1024)) << "which " << which;
    }
    expectCameraLeftClean();
}

TEST_F(LUT, LiveMemoryIsReachedWithBit7WhateverTheLowBits) {
    auto live = pattern(1024, 11);
    for (unsigned k = 0; k < 1024; ++k) camera().setLut(k, live[k]);
    // Both values have bit 7 set; the differing low bit must not change the target.
    for (int which : {0x80, 0x81}) {
        std::vector<unsigned char> buf(1024, 0xEE);
        ASSERT_EQ(kvReadLUT(handle, which, buf.data()), 0) << std::hex << which;
        EXPECT_EQ(buf, live) << std::hex << which;
    }
    expectCameraLeftClean();
}

TEST_F(LUT, WritesReachTheirTargetAndKeepTheBitMode) {
    // A non-default bit mode is set first, so the checks after each transfer show that it is
    // restored.
    ASSERT_EQ(kvSetBitMode(handle, 12), 0);
    // Slot 0 is captured so the test can show that a write to slot 1 does not spill into it.
    auto slot0 = secondMemory(0, 1024);
    auto data = pattern(1024, 5);
    ASSERT_EQ(kvWriteLUT(handle, 1, data.data()), 0);
    EXPECT_EQ(secondMemory(1024, 1024), data);
    EXPECT_EQ(secondMemory(0, 1024), slot0) << "slot 0 untouched";
    EXPECT_EQ(reports, upTo(1024));
    EXPECT_EQ(kvReadBitMode(handle), 12);

    reports.clear();
    auto live = pattern(1024, 9);
    ASSERT_EQ(kvWriteLUT(handle, 0x80, live.data()), 0);
    EXPECT_EQ(liveLUT(), live);
    std::vector<int> blocks;
    // Live writes report after each block of 16 entries with the count done so far: 16, 32, ...,
    // 1024, which is 64 reports.
    for (int n = 16; n <= 1024; n += 16) blocks.push_back(n);
    EXPECT_EQ(reports, blocks) << "one report per block of 16";
    EXPECT_EQ(kvReadBitMode(handle), 12);
    expectCameraLeftClean();
}

// Expected effect of cancelling a write on its first progress report.
struct CancelCase {
    int which;
    unsigned written;  // entries that reach the camera before the cancel
};

class LUTCancel : public LUT, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(LUTCancel, StopsAfterTheFirstReportAndRestoresTheBitMode) {
    const CancelCase &c = GetParam();
    // Bit 7 of the slot number selects the live LUT memory instead of a stored slot.
    bool live = (c.which & 0x80) != 0;
    ASSERT_EQ(kvSetBitMode(handle, 12), 0);
    auto before = live ? liveLUT() : secondMemory(1024, 1024);
    std::vector<unsigned char> data(1024);
    // Each new entry is the complement of the old one, so every written entry differs from before,
    // and an entry still equal to before proves it was not written.
    for (size_t k = 0; k < data.size(); ++k) data[k] = static_cast<unsigned char>(~before[k]);
    // The first progress report returns 1 and asks the transfer to stop.
    cancelAt = 0;
    EXPECT_EQ(kvWriteLUT(handle, c.which, data.data()), KV_ERR_CANCELLED);
    auto after = live ? liveLUT() : secondMemory(1024, 1024);
    for (unsigned k = 0; k < c.written; ++k) EXPECT_EQ(after[k], data[k]) << "entry " << k;
    // The first entry past the cancel point must still hold its old value.
    EXPECT_EQ(after[c.written], before[c.written]) << "entry " << c.written << " written after the cancel";
    EXPECT_EQ(kvReadBitMode(handle), 12);
    expectCameraLeftClean();
}

// A stored write reports after each entry, so one entry is in before the cancel; a live write
// reports per block of 16, so a whole block is in.
INSTANTIATE_TEST_SUITE_P(Targets, LUTCancel, ::testing::Values(CancelCase{1, 1}, CancelCase{0x80, 16}));

TEST_F(LUT, AFailedWriteStopsTheTransferAndIsReported) {
    ASSERT_EQ(kvSetBitMode(handle, 12), 0);
    auto before = liveLUT();
    std::vector<unsigned char> data(1024);
    // Complemented data, so any entry the write reached differs from its old value.
    for (size_t k = 0; k < data.size(); ++k) data[k] = static_cast<unsigned char>(~before[k]);
    // Well inside the entry writes: every byte there belongs to a register write.
    camera().injectFault(kvsim::Fault::Nak, 1, 300);
    EXPECT_EQ(kvWriteLUT(handle, 0x80, data.data()), KV_ERR_NAK);
    auto after = liveLUT();
    // An entry near the end that still holds its old value shows the transfer stopped at the
    // failure.
    EXPECT_EQ(after[1000], before[1000]) << "the transfer went on after the failure";
    EXPECT_EQ(kvReadBitMode(handle), 12);
    expectCameraLeftClean();
}

TEST_F(LUT, AFailedStoredReadIsReportedNotStoredAsData) {
    std::vector<unsigned char> buf(1024);
    camera().injectFault(kvsim::Fault::Nak, 1, 100);
    // The read returns the NAK code instead of 0 together with a buffer of whatever the failed
    // exchange produced.
    EXPECT_EQ(kvReadLUT(handle, 0, buf.data()), KV_ERR_NAK);
    expectCameraLeftClean();
}

// Type 4 has no LUT; both directions are refused, and register 14 at 0 shows that bank mode was
// never switched on.
TEST(LUTNone, CamerasWithoutALUTRefuseTransfers) {
    kvtest::SimCamera1024 sim(4);  // 10-bit, LUTFlags 0
    ASSERT_EQ(sim.openResult, 0);
    std::vector<unsigned char> buf(1024);
    EXPECT_EQ(kvReadLUT(sim.handle, 0x80, buf.data()), KV_ERR_UNSUPPORTED);
    EXPECT_EQ(kvWriteLUT(sim.handle, 0, buf.data()), KV_ERR_UNSUPPORTED);
    EXPECT_EQ(sim.camera.reg(14), 0);
}

// A camera whose header announces `lutFlags`, opened after the EEPROM is set.
struct CustomLUTCamera {
    // The simulator starts closed so its EEPROM image can be replaced first; the open then reads a
    // header with the chosen LUTFlags, which would not happen if the camera were opened before the
    // image was set.
    explicit CustomLUTCamera(uint8_t lutFlags) : sim(10, closedOptions()) {
        auto values = kvsim::headerValuesFor(kvmodels::lookupModel(10), 1000);
        values.lutFlags = lutFlags;
        sim.camera.setEepromImage(kvsim::buildEeprom1024(values, kvsim::HeaderVariant::Current));
        // Left at -1 until this open runs; tests assert it is 0 before using the handle.
        openResult = kvOpenCamera(sim.port().c_str(), &sim.handle);
    }
    static kvtest::Sim1024Options closedOptions() {
        kvtest::Sim1024Options o;
        o.open = false;
        return o;
    }
    kvtest::SimCamera1024 sim;
    int openResult = -1;
};

TEST(LUTSlots, SlotNumbersWrapAroundAnyNumberOfSlots) {
    CustomLUTCamera cam(0x38);  // three slots of 256 entries
    ASSERT_EQ(cam.openResult, 0);
    auto slot1 = pattern(256, 1);
    // Slot 1 starts one slot length (256) into the second memory.
    for (unsigned k = 0; k < 256; ++k) cam.sim.camera.setSecondMemory(256 + k, slot1[k]);
    // Slot 4 wraps to 4 mod 3 = 1, so both reads must return slot 1.
    for (int which : {1, 4}) {
        std::vector<unsigned char> buf(256);
        ASSERT_EQ(kvReadLUT(cam.sim.handle, which, buf.data()), 0) << which;
        EXPECT_EQ(buf, slot1) << "which " << which << " is slot 1 of 3";
    }
}

TEST(LUTSlots, NoStoredSlotsMeansOnlyTheLiveLUT) {
    CustomLUTCamera cam(0x0A);  // 1024 entries, no slots
    ASSERT_EQ(cam.openResult, 0);
    std::vector<unsigned char> buf(1024);
    // With no stored slots, every slot number without bit 7 is refused, for reads and for writes
    // alike, while the live LUT stays readable.
    EXPECT_EQ(kvReadLUT(cam.sim.handle, 0, buf.data()), KV_ERR_UNSUPPORTED);
    EXPECT_EQ(kvWriteLUT(cam.sim.handle, 1, buf.data()), KV_ERR_UNSUPPORTED);
    EXPECT_EQ(kvReadLUT(cam.sim.handle, 0x80, buf.data()), 0);
}

TEST(LUTSlots, ATableShorterThanABlockIsWrittenWhole) {
    CustomLUTCamera cam(0x23);  // 8 entries, two slots
    ASSERT_EQ(cam.openResult, 0);
    // This test does not use the fixture, so it resets the globals and installs the callback
    // itself.
    reports.clear();
    cancelAt = SIZE_MAX;
    kvSetFeedback(cam.sim.handle, record);
    const std::vector<unsigned char> data = {9, 8, 7, 6, 5, 4, 3, 2};
    ASSERT_EQ(kvWriteLUT(cam.sim.handle, 0x80, data.data()), 0);
    for (unsigned k = 0; k < data.size(); ++k) EXPECT_EQ(cam.sim.camera.lut(k), data[k]) << "entry " << k;
    // Eight entries are fewer than a block of 16; the whole table goes out and gives one report of
    // 8.
    EXPECT_EQ(reports, std::vector<int>{8});
}

}  // namespace
