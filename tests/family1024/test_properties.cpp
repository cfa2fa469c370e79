// The 1024-family property table against a simulated camera: lookup, the
// enumerated rows, set errors, and what each handler does to the camera.
#include "pty_pair.h"
#include "sim1024_fixture.h"

#include "context.h"
#include "eeprom1024_image.h"

#include <string>
#include <vector>

namespace {

using kvtest::SimCamera1024;

constexpr uint32_t kEightBitWithLUT = 10;   // QS-D1024-80-CL-8: LUTFlags 0x2A
constexpr uint32_t kTenBit = 4;             // QS-D1024-28-CL-10: no LUT
constexpr uint32_t kNarrowSensor = 14;      // QS-D752-28-CL-10: ROIFlags 0x04, no line hopping

// Builds an integer value tagged CV_OWN; kvSetProperty takes it for an integer property and
// replaces the tag with the property's own type.
CameraValue own(int v) {
    CameraValue cv{};
    cv.value.i = v;
    cv.type = CV_OWN;
    return cv;
}

// The result code is returned for the caller to check, and *out is copied from value.i whatever
// that result is.
int getInt(void *h, const char *name, int *out) {
    CameraValue v{};
    int r = kvGetProperty(h, name, &v);
    *out = v.value.i;
    return r;
}

class Properties : public kvtest::Sim1024Test {};

TEST_F(Properties, LookupIgnoresCase) {
    int type = 0;
    // Mixed-case names find their rows.
    ASSERT_EQ(getInt(handle, "Typecode", &type), 0);
    EXPECT_EQ(type, 10);
    CameraValue v{};
    ASSERT_EQ(kvGetProperty(handle, "cameraCLASS", &v), 0);
    EXPECT_EQ(v.type, CV_STRING);
    EXPECT_STREQ(v.value.s, "QS_Devoduz1");
    EXPECT_EQ(kvGetProperty(handle, "NoSuchProperty", &v), KV_ERR_UNKNOWN_PROPERTY);
}

TEST_F(Properties, EnumerationYieldsTheVisibleRowsInTableOrder) {
    const std::vector<std::string> expected = {
        "CameraClass", "FirmwareVersion", "SensorTapsBits", "CameraTapsBits", "LUTFlags", "TriggerFlags",
        "CharacteristicsFlags", "BinningFlags", "ROIFlags", "BitmodeFlags", "Resolution", "PixelClock",
        "MaxBitdepth", "MaxExposure", "MinExposure", "NumberOfLUTs", "LinePause", "IVoltageOffsetL",
        "IVoltageOffsetH", "IVoltageSkim", "LineHopping", "Comp", "WOI", "NumberOfWOIMasks", "MROI",
        "TriggerMode", "DigitalGain", "ActiveLUT"};
    std::vector<std::string> seen;
    const char *name = nullptr;
    CameraValue v{};
    // First and Next return 1 for each visible row and 0 at the end; any other value fails the
    // assertion and names the row before it.
    for (int r = kvGetFirstProperty(handle, &name, &v); r != 0; r = kvGetNextProperty(handle, &name, &v)) {
        ASSERT_EQ(r, 1) << "row after " << (seen.empty() ? "start" : seen.back()) << ": " << kvGetErrorString(r);
        seen.emplace_back(name);
    }
    // The end of the table leaves the name null.
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(seen, expected);
    // A new First starts over.
    ASSERT_EQ(kvGetFirstProperty(handle, &name, &v), 1);
    EXPECT_STREQ(name, "CameraClass");
}

TEST_F(Properties, SetRequestsAreCheckedBeforeTheCamera) {
    // Shared array buffer; the count set for each case decides whether an array request is well
    // formed.
    int four[4] = {0, 0, 64, 64};
    struct Case {
        const char *name;
        int type;
        int count;
        int expected;
    } cases[] = {
        {"WOI", CV_ARRAY, 3, KV_ERR_TYPE_MISMATCH},
        {"WOI", CV_OWN, 3, KV_ERR_TYPE_MISMATCH},
        {"LinePause", CV_FLOAT, 0, KV_ERR_TYPE_MISMATCH},
        {"MinExposure", CV_FLOAT, 0, KV_ERR_READ_ONLY},
        {"Resolution", CV_OWN, 2, KV_ERR_READ_ONLY},
        {"NoSuchProperty", CV_OWN, 0, KV_ERR_UNKNOWN_PROPERTY},
    };
    // The cases cover an array of 3 for WOI, a non-array type for WOI, a float for an integer
    // property, two read-only rows and an unknown name; none of them may reach the camera.
    for (const Case &c : cases) {
        CameraValue v{};
        v.value.a = four;
        v.type = c.type;
        v.count = c.count;
        camera().clearWireLog();
        EXPECT_EQ(kvSetProperty(handle, c.name, &v), c.expected) << c.name << " type " << c.type;
        // Nothing may be sent, which shows each request was checked before any camera traffic.
        EXPECT_TRUE(camera().hostBytes().empty()) << c.name << " sent " << kvtest::hex(camera().hostBytes());
    }
}

TEST_F(Properties, TypeTwoAdoptsThePropertysType) {
    CameraValue v = own(40);
    ASSERT_EQ(kvSetProperty(handle, "LinePause", &v), 0);
    // The CV_OWN tag was replaced by the property's type.
    EXPECT_EQ(v.type, CV_SMALL);
    // Register 32 holds the line pause.
    EXPECT_EQ(camera().reg(32), 40);
    int back = 0;
    ASSERT_EQ(getInt(handle, "LinePause", &back), 0);
    EXPECT_EQ(back, 40);
}

TEST_F(Properties, WOIArrayGoesThroughTheWindowFunctions) {
    int rect[4] = {448, 100, 128, 200};
    CameraValue v{};
    v.value.a = rect;
    v.type = CV_ARRAY;
    v.count = 4;
    ASSERT_EQ(kvSetProperty(handle, "WOI", &v), 0);
    CameraValue got{};
    ASSERT_EQ(kvGetProperty(handle, "WOI", &got), 0);
    ASSERT_EQ(got.count, 4);
    EXPECT_EQ(std::vector<int>(got.value.a, got.value.a + 4), (std::vector<int>{448, 100, 128, 200}));
    // 575 is 448 + 128 - 1: registers 28 and 29 hold, low byte first, the last position of the
    // window, taken from the first and third entries.
    EXPECT_EQ(camera().reg(28) | camera().reg(29) << 8, 575);
}

// The EEPROM word behind a stored voltage, its channel and where it lives.
struct StoredVoltage {
    const char *name;
    unsigned addr;  // 93 is the configuration base of the simulated cameras
    // DAC channel number written into bits 10-12 of the stored word.
    unsigned channel;
};

TEST_F(Properties, StoredVoltagesRoundTripThroughTheirEncoding) {
    const StoredVoltage rows[] = {
        {"NV_IVoltageOffsetL", 93, 5}, {"NV_IVoltageOffsetH", 95, 5}, {"NV_IVoltageSkim", 105, 3},
        {"NV_IVoltageVB1", 21, 0},     {"NV_IVoltageVB2", 25, 1},     {"NV_IVoltageVB3", 29, 2},
        {"NV_IVoltageCh6", 45, 6},     {"NV_IVoltageCh7", 49, 7},
    };
    const unsigned value = 0xABCD;  // the low 6 bits are not kept
    for (const StoredVoltage &row : rows) {
        CameraValue v = own(static_cast<int>(value));
        ASSERT_EQ(kvSetProperty(handle, row.name, &v), 0) << row.name;
        unsigned word = camera().eeprom(row.addr) | camera().eeprom(row.addr + 1) << 8;
        // Word = bit 13 | channel << 10 | value >> 6; 0xABCD >> 6 is 0x2AF, so for channel 5 it is
        // 0x2000 | 0x1400 | 0x2AF = 0x36AF.
        EXPECT_EQ(word, (1u << 13) | (row.channel << 10) | (value >> 6)) << row.name << std::hex << " word 0x" << word;
        // EEPROM writing must be switched off again after each stored write.
        EXPECT_FALSE(camera().eepromWriteEnabled()) << row.name << " left EEPROM writing on";
        int back = 0;
        ASSERT_EQ(getInt(handle, row.name, &back), 0) << row.name;
        // Reading back shifts the 10 kept bits up again: 0x2AF << 6 = 0xABC0.
        EXPECT_EQ(back, 0xABC0) << row.name;
    }
    // The low offset is also the power-on default of DAC channel 5.
    EXPECT_EQ(camera().eeprom(41) | camera().eeprom(42) << 8, (1u << 13) | (5u << 10) | (value >> 6));
}

TEST_F(Properties, LiveVoltagesUseTheRegisterPairsOfBankZero) {
    struct Case {
        const char *name;
        int reg;
        unsigned channel;
    } cases[] = {{"IVoltageOffsetL", 48, 5}, {"IVoltageOffsetH", 50, 5}, {"IVoltageSkim", 60, 3}};
    for (const Case &c : cases) {
        // Register 47 selects a bank other than 0 before each set, so the property must switch to
        // bank 0 on its own.
        camera().setReg(47, 2);  // a mask bank selected: the property must switch to bank 0
        CameraValue v = own(0x8000);
        ASSERT_EQ(kvSetProperty(handle, c.name, &v), 0) << c.name;
        unsigned word = camera().bankReg(0, c.reg) | camera().bankReg(0, c.reg + 1) << 8;
        // 0x8000 >> 6 = 0x200; with channel 5 the word is 0x2000 | 0x1400 | 0x200 = 0x3600.
        EXPECT_EQ(word, (1u << 13) | (c.channel << 10) | 0x200u) << c.name << std::hex << " word 0x" << word;
        // Another non-zero bank is selected before the read, so the get has to switch banks as
        // well.
        camera().setReg(47, 3);
        int back = 0;
        ASSERT_EQ(getInt(handle, c.name, &back), 0) << c.name;
        EXPECT_EQ(back, 0x8000) << c.name;
    }
}

TEST_F(Properties, TriggerModeMapsItsBitsOntoRegisters12And13) {
    struct Case {
        int mode;
        int reg12Bit7;
        int reg13Low4;  // bits 0-3
    } cases[] = {{0x00, 0, 0}, {0x01, 0, 1}, {0x02, 0, 2}, {0x03, 0, 4}, {0x43, 0x80, 4}, {0x81, 0, 9}, {0xC2, 0x80, 0x0A}};
    // Bit 5 of register 13 is set beforehand, so each mode write must keep it.
    camera().setReg(13, 0x20);  // address preload stays as it is
    for (const Case &c : cases) {
        CameraValue v = own(c.mode);
        ASSERT_EQ(kvSetProperty(handle, "TriggerMode", &v), 0) << std::hex << c.mode;
        EXPECT_EQ(camera().reg(12) & 0x80, c.reg12Bit7) << std::hex << c.mode;
        EXPECT_EQ(camera().reg(13) & 0x0F, c.reg13Low4) << std::hex << c.mode;
        EXPECT_EQ(camera().reg(13) & 0x20, 0x20) << std::hex << c.mode;
        int back = 0;
        ASSERT_EQ(getInt(handle, "TriggerMode", &back), 0);
        // Reading the mode back reverses the mapping and must give the mode that was set.
        EXPECT_EQ(back, c.mode);
    }
    // Two sources at once are not a mode.
    camera().setReg(13, 0x03);
    int back = 0;
    EXPECT_EQ(getInt(handle, "TriggerMode", &back), KV_ERR_INVALID_VALUE);
}

// Values a register cannot hold are refused before anything is written (or
// clamped and reported as corrected); none wraps into another setting.
TEST_F(Properties, SettersRefuseOrClampValuesTheyCannotHold) {
    struct Case {
        const char *what;
        int (*call)(void *);
        int expected;
    };
    // Static, so the captureless lambdas in the table can call it.
    static auto set = [](void *h, const char *name, int value) {
        CameraValue v = own(value);
        return kvSetProperty(h, name, &v);
    };
    // Each case is out of range for its field: 256 or -1 for an 8-bit count, unknown trigger bits,
    // voltages outside 0..65535, and window masks with bad lines.
    const Case cases[] = {
        {"LineHopping 256", [](void *h) { return set(h, "LineHopping", 256); }, KV_ERR_INVALID_VALUE},
        {"LineHopping -1", [](void *h) { return set(h, "LineHopping", -1); }, KV_ERR_INVALID_VALUE},
        {"TriggerMode 7: no source 7", [](void *h) { return set(h, "TriggerMode", 7); }, KV_ERR_INVALID_VALUE},
        {"TriggerMode 0x13: bit 4", [](void *h) { return set(h, "TriggerMode", 0x13); }, KV_ERR_INVALID_VALUE},
        {"TriggerMode 0x101", [](void *h) { return set(h, "TriggerMode", 0x101); }, KV_ERR_INVALID_VALUE},
        {"IVoltageSkim 70000", [](void *h) { return set(h, "IVoltageSkim", 70000); }, KV_ERR_INVALID_VALUE},
        {"IVoltageOffsetL -1", [](void *h) { return set(h, "IVoltageOffsetL", -1); }, KV_ERR_INVALID_VALUE},
        {"NV_IVoltageSkim 70000", [](void *h) { return set(h, "NV_IVoltageSkim", 70000); }, KV_ERR_INVALID_VALUE},
        {"NV_IVoltageOffsetL 65536", [](void *h) { return set(h, "NV_IVoltageOffsetL", 65536); },
         KV_ERR_INVALID_VALUE},
        {"mask ending on line 1023", [](void *h) { return kvSetWindowMask(h, 1, 0, 1023); }, KV_ERR_INVALID_VALUE},
        {"mask ending beyond the sensor", [](void *h) { return kvSetWindowMask(h, 1, 100, 5000); },
         KV_ERR_INVALID_VALUE},
        {"mask ending before it starts", [](void *h) { return kvSetWindowMask(h, 1, 500, 400); },
         KV_ERR_INVALID_VALUE},
        {"mask starting before line 0", [](void *h) { return kvSetWindowMask(h, 1, -1, 10); }, KV_ERR_INVALID_VALUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        camera().clearWireLog();
        EXPECT_EQ(c.call(handle), c.expected);
        // Any byte whose top two bits are 01 is taken as the start of a register write, and none
        // may appear.
        for (uint8_t b : camera().hostBytes()) EXPECT_NE(b & 0xC0, 0x40) << "a register write was started";
        EXPECT_FALSE(camera().eepromWriteEnabled());
    }
    // A line pause beyond the register is clamped and reported, not masked to 8 bits.
    CameraValue v = own(1000);
    // Clamping returns 1 rather than 0, and the register is set to its maximum of 255.
    EXPECT_EQ(kvSetProperty(handle, "LinePause", &v), 1);
    EXPECT_EQ(camera().reg(32), 255);
}

TEST_F(Properties, DigitalGainSwitchesBitModesOnEightBitCameras) {
    CameraValue v = own(2);
    ASSERT_EQ(kvSetProperty(handle, "DigitalGain", &v), 0);
    // Gain 2 selects bit mode 9, which is code 4 in bits 2-3 of register 6.
    EXPECT_EQ(camera().reg(6) & 0x0C, 4) << "bit mode 9 is code 4 on 8-bit cameras";
    int gain = 0;
    ASSERT_EQ(getInt(handle, "DigitalGain", &gain), 0);
    EXPECT_EQ(gain, 2);
    v = own(1);
    ASSERT_EQ(kvSetProperty(handle, "DigitalGain", &v), 0);
    EXPECT_EQ(camera().reg(6) & 0x0C, 0);
    v = own(3);
    // Gains other than 1 and 2 are refused.
    EXPECT_EQ(kvSetProperty(handle, "DigitalGain", &v), KV_ERR_INVALID_VALUE);
    // The LUT output has no gain of its own.
    ASSERT_EQ(kvSetBitMode(handle, 12), 0);
    // After bit mode 12 is selected, reading the gain reports not supported.
    EXPECT_EQ(getInt(handle, "DigitalGain", &gain), KV_NOT_SUPPORTED);
}

TEST(PropertiesTenBit, DigitalGainIsMissing) {
    SimCamera1024 sim(kTenBit);
    ASSERT_EQ(sim.openResult, 0);
    int gain = 0;
    // On a 10-bit camera a get and a set of the gain are refused with two different codes.
    EXPECT_EQ(getInt(sim.handle, "DigitalGain", &gain), KV_NOT_SUPPORTED);
    CameraValue v = own(1);
    EXPECT_EQ(kvSetProperty(sim.handle, "DigitalGain", &v), KV_ERR_UNSUPPORTED);
}

TEST_F(Properties, ActiveLUTSelectsASlotInBankMode) {
    // Written in the simulator so the test can see it copied into the live LUT.
    camera().setSecondMemory(1024 + 5, 0x77);  // entry 5 of slot 1
    CameraValue v = own(1);
    ASSERT_EQ(kvSetProperty(handle, "ActiveLUT", &v), 0);
    EXPECT_EQ(camera().reg(14) & 1, 0) << "bank mode left on";
    // Entry 5 of the live LUT now holds the value from slot 1.
    EXPECT_EQ(camera().lut(5), 0x77) << "register 4 = 255 reloads the live LUT from the selected slot";
    int active = -1;
    ASSERT_EQ(getInt(handle, "ActiveLUT", &active), 0);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(camera().reg(14) & 1, 0);
    // The camera has two slots (0 and 1), so both neighbours of that range are refused.
    for (int slot : {-1, 2}) {  // two slots: 0 and 1
        v = own(slot);
        EXPECT_EQ(kvSetProperty(handle, "ActiveLUT", &v), KV_ERR_INVALID_VALUE) << slot;
    }
    // kvSelectLUT changes the same setting the property reads back.
    EXPECT_EQ(kvSelectLUT(handle, 0), 0);
    ASSERT_EQ(getInt(handle, "ActiveLUT", &active), 0);
    EXPECT_EQ(active, 0);
}

TEST_F(Properties, ActiveLUTGivesUpOnABusyCamera) {
    // The EEPROM stays busy, so the slot read times out.
    camera().setEepromStuckBusy(true);
    int active = 0;
    EXPECT_EQ(getInt(handle, "ActiveLUT", &active), KV_ERR_EEPROM_BUSY);
    camera().setEepromStuckBusy(false);
    // Bank mode must be off again even after the time-out.
    EXPECT_EQ(camera().reg(14) & 1, 0) << "bank mode left on after the time-out";
}

TEST(PropertiesNoLUT, LUTAndADCOffsetRowsFollowTheCamerasLUT) {
    SimCamera1024 sim(kTenBit);
    ASSERT_EQ(sim.openResult, 0);
    int active = 0;
    EXPECT_EQ(getInt(sim.handle, "ActiveLUT", &active), KV_NOT_SUPPORTED);
    CameraValue v = own(1);
    EXPECT_EQ(kvSetProperty(sim.handle, "ActiveLUT", &v), KV_ERR_UNSUPPORTED);
    // kvSelectLUT reports not supported, while the property set returns the unsupported error.
    EXPECT_EQ(kvSelectLUT(sim.handle, 1), KV_NOT_SUPPORTED);

    // Without a LUT the ADC offsets sit in the second memory at 3..6.
    CameraValue got{};
    ASSERT_EQ(kvGetProperty(sim.handle, "NV_ADCOffsets", &got), 0);
    ASSERT_EQ(got.count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got.value.a[i], kvsim::kFactoryAdcOffsets[static_cast<size_t>(i)]) << i;
    // 0x104 is stored as its low byte 4, so offset i is expected to read back as i + 1.
    int offsets[4] = {1, 2, 3, 0x104};
    CameraValue set{};
    set.value.a = offsets;
    set.type = CV_ARRAY;
    set.count = 4;
    uint8_t eeprom3 = sim.camera.eeprom(3);
    ASSERT_EQ(kvSetProperty(sim.handle, "NV_ADCOffsets", &set), 0);
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(sim.camera.secondMemory(3 + i), i + 1) << "offset " << i;
    // EEPROM address 3 keeps its value: the offsets go only to the second memory.
    EXPECT_EQ(sim.camera.eeprom(3), eeprom3) << "the first memory is not the place";
    EXPECT_EQ(sim.camera.reg(14) & 1, 0);
    EXPECT_FALSE(sim.camera.eepromWriteEnabled());
}

// A camera with a LUT has no ADC offset row.
TEST_F(Properties, ADCOffsetsAreMissingOnLUTCameras) {
    CameraValue v{};
    EXPECT_EQ(kvGetProperty(handle, "NV_ADCOffsets", &v), KV_NOT_SUPPORTED);
}

TEST_F(Properties, LineHoppingKeepsItsCountInRegister33) {
    struct Case {
        int set;
        int reg33;
        int bit4;
        int readBack;
    } cases[] = {{3, 3, 0x10, 3}, {1, 1, 0, 1}, {2, 2, 0x10, 2}, {0, 0, 0, 1}};
    for (const Case &c : cases) {
        CameraValue v = own(c.set);
        ASSERT_EQ(kvSetProperty(handle, "LineHopping", &v), 0) << c.set;
        EXPECT_EQ(camera().reg(33), c.reg33) << c.set;
        EXPECT_EQ(camera().reg(12) & 0x10, c.bit4) << c.set;
        int back = 0;
        ASSERT_EQ(getInt(handle, "LineHopping", &back), 0);
        EXPECT_EQ(back, c.readBack) << c.set;
    }
}

TEST_F(Properties, MROIAndAddressPreloadAreSingleBits) {
    CameraValue v = own(5);
    // Any non-zero value sets register 12 bit 3, and the read gives 1.
    ASSERT_EQ(kvSetProperty(handle, "MROI", &v), 0);
    EXPECT_EQ(camera().reg(12) & 0x08, 0x08);
    int back = 0;
    ASSERT_EQ(getInt(handle, "MROI", &back), 0);
    EXPECT_EQ(back, 1);
    v = own(1);
    ASSERT_EQ(kvSetProperty(handle, "AddrPreload", &v), 0);
    ASSERT_EQ(getInt(handle, "AddrPreload", &back), 0);
    // Address preload reads back as the raw register bit value 32 (0x20), not as 1.
    EXPECT_EQ(back, 32);
    v = own(0);
    ASSERT_EQ(kvSetProperty(handle, "AddrPreload", &v), 0);
    // A zero clears register 13 bit 5.
    EXPECT_EQ(camera().reg(13) & 0x20, 0);
}

TEST(PropertiesNarrowSensor, FeaturesMissingFromROIFlagsReadAs32) {
    SimCamera1024 sim(kNarrowSensor);  // ROIFlags 0x04: multiple regions, no line hopping
    ASSERT_EQ(sim.openResult, 0);
    int v = 0;
    // Without line hopping the row reports not supported, while MROI, which this camera has, reads
    // 0.
    EXPECT_EQ(getInt(sim.handle, "LineHopping", &v), KV_NOT_SUPPORTED);
    EXPECT_EQ(getInt(sim.handle, "MROI", &v), 0);
    // Setting the missing feature writes nothing either.
    sim.camera.clearWireLog();
    CameraValue hop = own(3);
    EXPECT_EQ(kvSetProperty(sim.handle, "LineHopping", &hop), KV_NOT_SUPPORTED);
    // The refused set starts no register write.
    for (uint8_t b : sim.camera.hostBytes()) EXPECT_NE(b & 0xC0, 0x40) << "a register write was started";
}

TEST_F(Properties, CompIsTheVurIza2ShareOfTheExposure) {
    // Nothing has read registers 15..20 since the open, so none is cached.
    camera().setReg(15, 0xE8);  // exposure 1000 ticks
    camera().setReg(16, 0x03);
    camera().setReg(17, 0x00);
    camera().setReg(18, 250);   // VurIza2 time 250 ticks
    camera().setReg(19, 0);
    camera().setReg(20, 0);
    CameraValue v{};
    ASSERT_EQ(kvGetProperty(handle, "Comp", &v), 0);
    // The expected value is (1000 - 250) / 1000 × 100 = 75.
    EXPECT_FLOAT_EQ(v.value.f, 75.0f);
}

TEST(PropertiesBadHeader, HeaderRowsNeedAReadableHeader) {
    kvtest::Sim1024Options o;
    o.header = kvsim::HeaderVariant::Blank;
    SimCamera1024 sim(kEightBitWithLUT, o);
    // A blank header still opens the camera, with a non-error result.
    ASSERT_EQ(sim.openResult, KV_INVALID_HEADER);
    CameraValue v{};
    for (const char *name : {"Serial", "PixelClock", "MaxBitdepth", "LUTFlags"})
        EXPECT_EQ(kvGetProperty(sim.handle, name, &v), KV_ERR_HEADER_INVALID) << name;
}

// Exposure limits count pixel clock ticks: without a clock there are none.
TEST(PropertiesNoClock, MaxExposureNeedsAPixelClock) {
    // Both headers open with a handle but leave the pixel clock zero or unreadable.
    for (auto variant : {kvsim::HeaderVariant::ZeroPixelClock, kvsim::HeaderVariant::Blank}) {
        kvtest::Sim1024Options o;
        o.header = variant;
        SimCamera1024 sim(kEightBitWithLUT, o);
        // A non-negative result means a handle exists to query.
        ASSERT_GE(sim.openResult, 0);
        CameraValue v{};
        // The value is printed on failure to show what was returned in place of the error.
        EXPECT_EQ(kvGetProperty(sim.handle, "MaxExposure", &v), KV_ERR_HEADER_INVALID)
            << "header variant " << static_cast<int>(variant) << ", value " << v.value.f;
    }
}

}  // namespace
