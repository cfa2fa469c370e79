// Opening, closing and resetting a 640-family camera.
#include "camera640_fixture.h"

#include <cmath>
#include <cstdlib>

namespace {

using kvsim::Pic640;
using kvtest::joined;

// 13200 units of 0.005 MHz are 66 MHz, the pixel clock the headers below are built with, which
// gives a pixel period of 1e-6/66 s.
constexpr uint16_t kClock66 = 13200;  // 66 MHz in units of 0.005 MHz

// The port is free again: it can be opened and closed.
bool portIsFree(const std::string &path) {
    // Fails while another handle holds the port. A probe that succeeds closes its handle at once,
    // so the probe itself never keeps the port.
    int h = OpenCom(path.c_str());
    if (h < 0) return false;
    CloseCom(h);
    return true;
}

class Open : public kvtest::Camera640 {};

TEST_F(Open, IdentifiedCameraGetsClockWindowAndShadows) {
    open(0);
    ASSERT_NE(handle, nullptr);
    // The jiffy is one pixel period in seconds: at 66 MHz, 1e-6 / 66 ≈ 15.15 ns.
    EXPECT_FLOAT_EQ(kvGetJiffy(handle), 1e-6f / 66.0f);
    CameraValue v{};
    ASSERT_EQ(kvGetProperty(handle, "TypeCode", &v), 0);
    EXPECT_EQ(v.value.i, 18);
    ASSERT_EQ(kvGetProperty(handle, "Resolution", &v), 0);
    ASSERT_EQ(v.count, 2);
    EXPECT_EQ(v.value.a[0], 640);
    EXPECT_EQ(v.value.a[1], 480);
    // The shadows, the window and the blanking are known: none of these asks the camera.
    EXPECT_EQ(kvReadReg(handle, 0x80), 0x22);
    WOI w{};
    EXPECT_EQ(kvReadWOI(handle, &w), 0);
    EXPECT_EQ(w.height, 480);
    EXPECT_EQ(kvReadReg(handle, 5), 94);
    // The fixture's open leaves the log empty for the test, so any of the reads above that went to
    // the camera would show up here.
    EXPECT_TRUE(log().empty()) << joined(log());
}

TEST_F(Open, OpenSequenceOnTheWire) {
    // Opens directly rather than through the fixture, so the log still holds the open's own
    // commands: EEPROM word 0, the sixteen words 0x70..0x7F, the settings words 0x40..0x43 and
    // reads of sensor registers 1 to 6.
    ASSERT_EQ(kvOpenCamera(server.slavePath().c_str(), &handle), 0);
    std::vector<std::string> expected{"E 00"};
    for (int w = 0x70; w <= 0x7F; ++w) {
        char b[8];
        std::snprintf(b, sizeof b, "E %02X", w);
        expected.push_back(b);
    }
    for (const char *c : {"E 40", "E 41", "E 42", "E 43", "G 05C 01", "G 05C 02", "G 05C 03", "G 05C 04",
                          "G 05C 05", "G 05C 06"})
        expected.push_back(c);
    EXPECT_EQ(log(), expected) << joined(log());
}

TEST_F(Open, PortThatCannotBeOpened) {
    // Starts non-null, so the check below proves that a failed open writes nullptr into the
    // handle.
    void *h = reinterpret_cast<void *>(1);
    EXPECT_EQ(kvOpenCamera("/nonexistent/tty", &h), KV_ERR_PORT);
    EXPECT_EQ(h, nullptr);
    open(0);
    void *second = nullptr;
    // The fixture's camera already holds this port, so a second open of it fails the same way as a
    // missing device does.
    EXPECT_EQ(kvOpenCamera(server.slavePath().c_str(), &second), KV_ERR_PORT) << "an open port is busy";
    EXPECT_EQ(second, nullptr);
}

TEST_F(Open, InvalidSizeCodeGivesAHandleForRepair) {
    pic.setEepromWord(0, 0xFF00);
    open(KV_INVALID_HEADER);
    ASSERT_NE(handle, nullptr);
    CameraValue v{};
    EXPECT_EQ(kvGetProperty(handle, "Serial", &v), KV_ERR_HEADER_INVALID);
    EXPECT_EQ(kvGetProperty(handle, "PixelClock", &v), KV_ERR_HEADER_INVALID);
    // Byte 0 is the high byte of word 0, so writing 3 turns 0xFF00 into 0x0300 and the low byte
    // stays as it was. EEPROM access still works without a valid header, which lets the header be
    // repaired.
    EXPECT_EQ(kvWriteEeprom(handle, 0, 3), 0);
    EXPECT_EQ(pic.eepromWord(0), 0x0300);
    EXPECT_EQ(kvSetExposureTime(handle, 0.01f), KV_ERR_HEADER_INVALID) << "no pixel clock to convert with";
}

TEST_F(Open, OldFirmwareWithLargeSerialIsNotSupported) {
    // These two headers differ only in the second argument, 1000 against 999. With 1000 the open
    // returns KV_NOT_SUPPORTED but still hands back a handle.
    pic.setHeaderBytes(Pic640::makeHeader(18, 1000, 15, kClock66, 0x1A, 0x02));
    open(KV_NOT_SUPPORTED);
    EXPECT_NE(handle, nullptr);
}

TEST_F(Open, OldFirmwareWithSmallSerialOpens) {
    pic.setHeaderBytes(Pic640::makeHeader(18, 999, 15, kClock66, 0x1A, 0x02));
    open(0);
}

TEST_F(Open, ZeroClockLeavesNoHandleAndFreesThePort) {
    // Unlike an invalid size code, a header with a zero clock gives no handle, so the failed open
    // must close the port itself.
    pic.setHeaderBytes(Pic640::makeHeader(18, 4711, 0x20, 0, 0x1A, 0x02));
    void *h = reinterpret_cast<void *>(1);
    EXPECT_EQ(kvOpenCamera(server.slavePath().c_str(), &h), KV_INVALID_HEADER);
    EXPECT_EQ(h, nullptr);
    EXPECT_TRUE(portIsFree(server.slavePath()));
}

TEST_F(Open, SilentCameraFailsWithTimeoutAndFreesThePort) {
    // The PIC stays silent, and the open runs with the protocol's own reply waits until it gives
    // up with KV_ERR_TIMEOUT.
    pic.injectFault(Pic640::Fault::Silence, 1000);
    void *h = reinterpret_cast<void *>(1);
    kvtest::RealReplyWaits real;
    EXPECT_EQ(kvOpenCamera(server.slavePath().c_str(), &h), KV_ERR_TIMEOUT);
    EXPECT_EQ(h, nullptr);
    EXPECT_TRUE(portIsFree(server.slavePath()));
}

TEST_F(Open, SlowPixelClockHalvesTheClock) {
    pic.setEepromWord(0x40, 0x20);  // settings register 0x80 without the fast-clock bit
    // The open copies word 0x40 into settings register 0x80. The default there is 0x22, and 0x20
    // lacks its bit 0x02, so the period doubles to 2e-6/66 s, which is a 33 MHz clock.
    open(0);
    EXPECT_FLOAT_EQ(kvGetJiffy(handle), 2e-6f / 66.0f);
}

TEST_F(Open, InitComGivesAHandleOnlyForAnIdentifiedCamera) {
    // Succeeds for the identified camera and returns nullptr for the invalid size code below. In
    // both cases the port is free again after the handle is closed or the call fails.
    void *h = kvInitCom(server.slavePath().c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(kvCloseCamera(h), 0);
    EXPECT_TRUE(portIsFree(server.slavePath()));

    pic.setEepromWord(0, 0xFF00);
    EXPECT_EQ(kvInitCom(server.slavePath().c_str()), nullptr);
    EXPECT_TRUE(portIsFree(server.slavePath())) << "the partial open kept the port";
}

TEST_F(Open, CloseFreesThePort) {
    open(0);
    EXPECT_FALSE(portIsFree(server.slavePath()));
    EXPECT_EQ(kvCloseCamera(handle), 0);
    handle = nullptr;
    EXPECT_TRUE(portIsFree(server.slavePath()));
    // A negative port number gives no raw handle.
    EXPECT_EQ(kvOpenCameraRaw(-1), nullptr);
}

// Type codes 0x37 and 0x38 ask the port whether the link runs at half rate.
TEST(OpenLinkSpeed, HalfRateLinkHalvesTheClockOfTheU2Models) {
    // Each case builds its own PIC of the type code, and a server for it, after COMIO_QUERY is set
    // for the port query. Types 55 and 56 (0x37, 0x38) run at 24 MHz with query "0" and at 48 MHz
    // with "1". Types 18 and 50 keep 66 and 33 MHz.
    struct Case {
        uint32_t type;
        const char *query;
        float clockMHz;
    };
    const Case cases[] = {
        {55, "0", 24.0f}, {56, "0", 24.0f}, {55, "1", 48.0f}, {18, "0", 66.0f}, {50, "0", 33.0f},
    };
    for (const auto &c : cases) {
        setenv("COMIO_QUERY", c.query, 1);
        Pic640 pic(c.type);
        kvsim::PtyServer server(pic);
        void *h = nullptr;
        ASSERT_EQ(kvOpenCamera(server.slavePath().c_str(), &h), 0) << "type " << c.type;
        EXPECT_FLOAT_EQ(kvGetJiffy(h), 1e-6f / c.clockMHz) << "type " << c.type << ", COMIO_QUERY=" << c.query;
        EXPECT_EQ(kvCloseCamera(h), 0);
    }
    // Cleared so that later tests do not inherit the last case's value.
    unsetenv("COMIO_QUERY");
}

class Reset : public kvtest::Camera640 {
protected:
    // Every Reset test starts from a camera that opened with result 0.
    void SetUp() override { open(0); }
};

TEST_F(Reset, RestartsThePicAndReloadsShadowsAndBlanking) {
    pic.setEepromWord(0x40, 0x22);
    pic.setEepromWord(0x41, 0x03);
    pic.setEepromWord(6, 60);  // vertical blanking at power-on
    pic.setSensorRegister(0x2B, 17);
    EXPECT_EQ(kvReadReg(handle, 0x2B), 17);
    EXPECT_EQ(kvResetCamera(handle), 0);
    // The first entry is the read of 0x2B above. The reset then sends R and reloads only words
    // 0x40..0x43 and sensor registers 1..6. Word 0 and words 0x70..0x7F are not read again, so the
    // header and clock from the open are kept.
    std::vector<std::string> expected{"G 05C 2B", "R", "E 40", "E 41", "E 42", "E 43", "G 05C 01", "G 05C 02",
                                      "G 05C 03", "G 05C 04", "G 05C 05", "G 05C 06"};
    EXPECT_EQ(log(), expected) << joined(log());
    EXPECT_EQ(kvReadReg(handle, 0x81), 0x03);
    // The restarted PIC holds 8 again, and the handle must ask for it rather than keep the 17 it
    // read before the reset.
    EXPECT_EQ(kvReadReg(handle, 0x2B), 8) << "the cache kept a value from before the reset";
    EXPECT_FLOAT_EQ(kvGetJiffy(handle), 1e-6f / 66.0f);
    CameraValue v{};
    ASSERT_EQ(kvGetProperty(handle, "FrameDuration", &v), 0);
    // The period count is (94 + 671) × (60 + 480 + 2) = 765 × 542 = 414630, where 94 is register 5
    // and 60 is the blanking reloaded from word 6. At 1/66 µs per period that is about 6.28 ms.
    EXPECT_FLOAT_EQ(v.value.f, (94 + 671) * (1e-6f / 66.0f) * (60 + 480 + 2));
}

// The restarted PIC loads the saved window: the readout follows it, not the
// window set before the reset.
TEST_F(Reset, ReadoutFollowsTheWindowTheRestartedPicLoaded) {
    WOI w{0, 0, 640, 200};
    ASSERT_GE(kvSetWOI(handle, &w), 0);
    ASSERT_EQ(kvResetCamera(handle), 0);
    // After the restart the PIC's register 3 holds the value of its reloaded window, not one set
    // by the 200-row window written above.
    EXPECT_EQ(pic.sensorRegister(3), 483);
    CameraValue v{};
    ASSERT_EQ(kvGetProperty(handle, "FrameDuration", &v), 0);
    // The duration uses height 480 and 45 in place of the 60 that the first reset test stored in
    // word 6: 765 × 527 / 66 µs ≈ 6.11 ms.
    EXPECT_FLOAT_EQ(v.value.f, (94 + 671) * (1e-6f / 66.0f) * (45 + 480 + 2));
}

TEST(ResetWithoutClock, KeepsThePixelPeriodOfAHandleWithoutHeader) {
    Pic640 pic(18);
    kvsim::PtyServer server(pic);
    pic.setEepromWord(0, 0xFF00);
    void *h = nullptr;
    // A handle from an invalid header has no pixel clock, and the reset leaves its period at 0
    // instead of computing one.
    ASSERT_EQ(kvOpenCamera(server.slavePath().c_str(), &h), KV_INVALID_HEADER);
    EXPECT_EQ(kvResetCamera(h), 0);
    EXPECT_EQ(kvGetJiffy(h), 0.0f);
    EXPECT_EQ(kvCloseCamera(h), 0);
}

}  // namespace
