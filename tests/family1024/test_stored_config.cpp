// Saving the power-on configuration and restoring the factory copy, on a
// simulated camera: what lands in the EEPROM, the progress reports, and
// cancelling through the progress callback.
#include "pty_pair.h"

#include "camctl.h"
#include "camera1024.h"
#include "eeprom1024_image.h"
#include "pty_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A simulated camera whose EEPROM is never busy, so that 512-byte restores
// run at link speed; otherwise the same as the shared fixture.
struct FastCamera {
    // `firmware`, when given, replaces the firmware version in the header.
    explicit FastCamera(uint32_t typeCode, int firmware = -1) : camera(typeCode, options()), server(camera) {
        if (firmware >= 0) {
            auto values = kvsim::headerValuesFor(kvmodels::lookupModel(typeCode), 1000);
            values.firmwareVersion = static_cast<uint16_t>(firmware);
            camera.setEepromImage(kvsim::buildEeprom1024(values, kvsim::HeaderVariant::Current));
        }
        openResult = kvOpenCamera(server.slavePath().c_str(), &handle);
    }
    ~FastCamera() {
        if (handle != nullptr) kvCloseCamera(handle);
    }
    static kvsim::Camera1024Options options() {
        kvsim::Camera1024Options o;
        o.eepromBusyTime = std::chrono::microseconds(0);
        o.resetBusyTime = std::chrono::microseconds(1000);
        return o;
    }
    kvsim::Camera1024 camera;
    kvsim::PtyServer server;
    void *handle = nullptr;
    int openResult = -1;
};

// Progress reports of the running operation; cancels from report `cancelAt` on.
std::vector<int> reports;
size_t cancelAt = SIZE_MAX;
int record(int progress) {
    reports.push_back(progress);
    return reports.size() > cancelAt ? 1 : 0;
}

class StoredConfig : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(cam.openResult, 0) << kvGetErrorString(cam.openResult);
        reports.clear();
        cancelAt = SIZE_MAX;
        kvSetFeedback(cam.handle, record);
    }
    FastCamera cam{10};
    kvsim::Camera1024 &camera() { return cam.camera; }
};

// Fills the saved registers and the five banks with values that differ from
// the EEPROM's, so that every copied byte shows.
void fillRegisters(kvsim::Camera1024 &camera) {
    camera.setReg(6, 0x84);
    camera.setReg(7, 0x20);  // skim mode 1: the VurIza default becomes 0x5000
    for (int r = 12; r <= 33; ++r) camera.setReg(r, static_cast<uint8_t>(0x40 + r));
    camera.setReg(12, 0x08 | 0x02);  // multiple-region mode on
    for (int bank = 0; bank < 5; ++bank)
        for (int i = 0; i < 16; ++i) camera.setBankReg(bank, 48 + i, static_cast<uint8_t>(0xA0 + bank * 16 + i));
}

TEST_F(StoredConfig, SaveCopiesRegistersBanksAndTheVurIzaDefault) {
    fillRegisters(camera());
    ASSERT_EQ(kvSaveConfig(cam.handle), 0);

    EXPECT_EQ(camera().eeprom(1), 0x84);
    EXPECT_EQ(camera().eeprom(2), 0x20);
    EXPECT_EQ(camera().eeprom(53), 0x0A) << "register 12 as it was, multiple-region bit included";
    for (int r = 13; r <= 33; ++r) EXPECT_EQ(camera().eeprom(static_cast<unsigned>(r + 41)), 0x40 + r) << "register " << r;
    // Base 93: bank b at 93 + 16 b, so bank 4 ends at 172.
    for (int bank = 0; bank < 5; ++bank)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(camera().eeprom(static_cast<unsigned>(93 + 16 * bank + i)), 0xA0 + bank * 16 + i)
                << "bank " << bank << " register " << 48 + i;
    EXPECT_EQ(camera().eeprom(37) | camera().eeprom(38) << 8, 0x5000);
    EXPECT_EQ(camera().reg(12), 0x0A) << "multiple-region mode is restored";
    EXPECT_FALSE(camera().eepromWriteEnabled());
}

// Where the byte sequence of one register write starts on the wire, or npos.
size_t findWrite(const std::vector<uint8_t> &bytes, int reg, int value, size_t from = 0) {
    const uint8_t w[] = {static_cast<uint8_t>(0x40 | reg), static_cast<uint8_t>(0x80 | (value & 0x0F)),
                         static_cast<uint8_t>(0xC0 | (value >> 4))};
    for (size_t i = from; i + 3 <= bytes.size(); ++i)
        if (bytes[i] == w[0] && bytes[i + 1] == w[1] && bytes[i + 2] == w[2]) return i;
    return std::string::npos;
}

TEST_F(StoredConfig, SaveCopiesTheMaskBanksWithMultipleRegionModeOff) {
    fillRegisters(camera());  // register 12 = 0x0A: multiple regions on
    camera().clearWireLog();
    ASSERT_EQ(kvSaveConfig(cam.handle), 0);
    auto bytes = camera().hostBytes();
    size_t off = findWrite(bytes, 12, 0x02), bank0 = findWrite(bytes, 47, 0), bank4 = findWrite(bytes, 47, 4);
    ASSERT_NE(bank0, std::string::npos) << "bank 0 never selected";
    ASSERT_NE(bank4, std::string::npos) << "bank 4 never selected";
    EXPECT_LT(off, bank0) << "register 12 = 0x02 (bit 3 cleared) expected before bank 0 is selected at byte " << bank0
                          << ", found at " << static_cast<long long>(off);
    EXPECT_NE(findWrite(bytes, 12, 0x0A, bank4), std::string::npos) << "register 12 not written back after bank 4";
}

TEST_F(StoredConfig, SaveTakesTheVurIzaDefaultFromTheSkimBit) {
    struct Case {
        int reg7;
        unsigned word;  // at EEPROM 37/38
    } cases[] = {{0x20, 0x5000}, {0x00, 0}, {0xDF, 0}};
    for (const Case &c : cases) {
        camera().setReg(7, static_cast<uint8_t>(c.reg7));
        camera().setEeprom(37, 0x34);
        camera().setEeprom(38, 0x12);
        ASSERT_EQ(kvSaveConfig(cam.handle), 0) << std::hex << c.reg7;
        unsigned word = camera().eeprom(37) | camera().eeprom(38) << 8;
        EXPECT_EQ(word, c.word) << std::hex << "register 7 = 0x" << c.reg7 << ": word 0x" << word;
    }
}

TEST_F(StoredConfig, SaveReportsProgressInItsFixedSteps) {
    ASSERT_EQ(kvSaveConfig(cam.handle), 0);
    std::vector<int> expected;
    for (int i = 0; i < 24; ++i) expected.push_back(2 * i);
    for (int p : {56, 66, 76, 86, 99}) expected.push_back(p);
    EXPECT_EQ(reports, expected);
}

TEST_F(StoredConfig, SaveCancelledAfterTheFirstRegister) {
    fillRegisters(camera());
    uint8_t before2 = camera().eeprom(2), before53 = camera().eeprom(53);
    cancelAt = 0;
    EXPECT_EQ(kvSaveConfig(cam.handle), KV_ERR_CANCELLED);
    EXPECT_EQ(reports, std::vector<int>{0});
    EXPECT_EQ(camera().eeprom(1), 0x84) << "register 6 is saved before the first report";
    EXPECT_EQ(camera().eeprom(2), before2);
    EXPECT_EQ(camera().eeprom(53), before53);
    EXPECT_FALSE(camera().eepromWriteEnabled()) << "a cancelled save leaves EEPROM writing on";
}

TEST(StoredConfigFaults, AFailedBankIsReportedAndTheOthersAreSaved) {
    // Learn where bank 2 is selected on a camera in the same state...
    std::size_t selectBank2 = 0;
    {
        FastCamera dry(10);
        ASSERT_EQ(dry.openResult, 0);
        dry.camera.clearWireLog();
        ASSERT_EQ(kvSaveConfig(dry.handle), 0);
        auto bytes = dry.camera.hostBytes();
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
            if (bytes[i] == (0x40 | 47) && bytes[i + 1] == 0x82) selectBank2 = i;
        ASSERT_NE(selectBank2, 0u) << "register 47 = 2 never written";
    }
    // ...and refuse that write on a second one.
    FastCamera cam(10);
    ASSERT_EQ(cam.openResult, 0);
    fillRegisters(cam.camera);
    cam.camera.injectFault(kvsim::Fault::Nak, 1, static_cast<int>(selectBank2));
    EXPECT_EQ(kvSaveConfig(cam.handle), KV_ERR_NAK);
    EXPECT_EQ(cam.camera.eeprom(93 + 16 * 3), 0xA0 + 3 * 16) << "bank 3 is still saved";
    EXPECT_EQ(cam.camera.eeprom(93 + 16 * 4 + 15), 0xA0 + 4 * 16 + 15) << "bank 4 is still saved";
    EXPECT_FALSE(cam.camera.eepromWriteEnabled());
}

TEST(StoredConfigHeader, NothingIsSavedWithoutAConfigurationBase) {
    // A legacy header opens with result 2 and leaves the base unknown.
    kvsim::Camera1024Options o = FastCamera::options();
    o.header = kvsim::HeaderVariant::Legacy;
    kvsim::Camera1024 camera(10, o);
    kvsim::PtyServer server(camera);
    void *handle = nullptr;
    ASSERT_EQ(kvOpenCamera(server.slavePath().c_str(), &handle), KV_INVALID_HEADER);
    auto before = camera.eepromImage();
    EXPECT_EQ(kvSaveConfig(handle), KV_ERR_HEADER_INVALID);
    CameraValue v{};
    v.value.i = 0x8000;
    v.type = CV_OWN;
    EXPECT_EQ(kvSetProperty(handle, "NV_IVoltageOffsetL", &v), KV_ERR_HEADER_INVALID);
    EXPECT_EQ(kvSetProperty(handle, "NV_IVoltageSkim", &v), KV_ERR_HEADER_INVALID);
    EXPECT_EQ(kvGetProperty(handle, "NV_IVoltageOffsetH", &v), KV_ERR_HEADER_INVALID);
    EXPECT_TRUE(camera.eepromImage() == before) << "the EEPROM was written";
    kvCloseCamera(handle);
}

TEST_F(StoredConfig, RestoreCopiesTheFactoryHalfAndReloadsTheCamera) {
    camera().setEeprom(53, 0x5A);  // saved register 12, changed by a save
    camera().setEeprom(200, 0x11);
    camera().setReg(12, 0x5A);
    ASSERT_EQ(kvRestoreDefault(cam.handle), 0);
    for (unsigned a = 0; a < 512; ++a)
        ASSERT_EQ(camera().eeprom(a), camera().eeprom(512 + a)) << "address " << a;
    EXPECT_EQ(camera().reg(12), camera().eeprom(53)) << "the reset reloads the saved registers";
    EXPECT_GE(camera().resets(), 1);

    std::vector<int> expected;
    for (int i = 0; i < 512; ++i) expected.push_back(i * 98 / 512);
    expected.push_back(99);
    EXPECT_EQ(reports, expected);
}

TEST_F(StoredConfig, RestoreCancelledAfterAddressZero) {
    camera().setEeprom(0, 0x00);
    camera().setEeprom(1, 0x99);
    cancelAt = 0;
    EXPECT_EQ(kvRestoreDefault(cam.handle), KV_ERR_CANCELLED);
    EXPECT_EQ(camera().eeprom(0), camera().eeprom(512));
    EXPECT_EQ(camera().eeprom(1), 0x99);
    EXPECT_EQ(reports, std::vector<int>{0});
    EXPECT_EQ(camera().resets(), 0);
    EXPECT_FALSE(camera().eepromWriteEnabled());
}

struct OffsetCase {
    uint32_t typeCode;
    bool restored;
    int firmware = -1;  // -1: the simulator's own, 20
};

class RestoreADCOffsets : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(RestoreADCOffsets, OnlyForTheListedTypeCodes) {
    FastCamera cam(GetParam().typeCode, GetParam().firmware);
    ASSERT_EQ(cam.openResult, 0);
    for (unsigned i = 0; i < 4; ++i) cam.camera.setSecondMemory(3 + i, 0);
    ASSERT_EQ(kvRestoreDefault(cam.handle), 0);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(cam.camera.secondMemory(3 + i), GetParam().restored ? kvsim::kFactoryAdcOffsets[i] : 0)
            << "offset " << i;
    EXPECT_EQ(cam.camera.reg(14) & 1, 0);
}

// The simulated cameras carry firmware 20, above the threshold of 17.
INSTANTIATE_TEST_SUITE_P(TypeCodes, RestoreADCOffsets,
                         ::testing::Values(OffsetCase{7, true}, OffsetCase{17, true}, OffsetCase{27, true},
                                           OffsetCase{35, true}, OffsetCase{10, false}, OffsetCase{4, false},
                                           // Only firmware above 17 keeps a factory copy of the offsets.
                                           OffsetCase{7, true, 18}, OffsetCase{7, false, 17}));

}  // namespace
