// Opening, identifying, resetting and closing a simulated 1024-family camera.
#include "sim1024_fixture.h"
#include "pty_pair.h"

#include "comio.h"
#include "context.h"
#include "tcp_server.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using kvsim::HeaderVariant;
using kvtest::SimCamera1024;

// Expected context values after a simulated camera of the given type code has been opened.
struct ModelCase {
    uint32_t typeCode;
    int width, height;
    int maxBitDepth;
    uint32_t bitModeMask;
    uint32_t flags;  // besides 0x10000
    int numLUTs;
    float clockPeriod;  // seconds per tick
    int readoutDivider;
};

class OpenModels : public ::testing::TestWithParam<ModelCase> {};

TEST_P(OpenModels, OpensAndDerivesTheTimingBasis) {
    const auto &c = GetParam();
    SimCamera1024 sim(c.typeCode);
    ASSERT_EQ(sim.openResult, 0) << kvGetErrorString(sim.openResult);
    // The library context is read directly, to check the fields the open derived from the header.
    const auto &ctx = *camctl::context(sim.handle);
    EXPECT_EQ(ctx.sensorWidth, c.width);
    EXPECT_EQ(ctx.sensorHeight, c.height);
    EXPECT_EQ(ctx.maxBitDepth, c.maxBitDepth);
    EXPECT_EQ(ctx.bitModeMask, c.bitModeMask);
    EXPECT_EQ(ctx.flags, 0x10000u | c.flags);
    EXPECT_EQ(ctx.numLUTs, c.numLUTs);
    EXPECT_FLOAT_EQ(ctx.clockPeriod, c.clockPeriod);
    // kvGetJiffy must report the same tick length that is stored in the context.
    EXPECT_FLOAT_EQ(kvGetJiffy(sim.handle), c.clockPeriod);
    EXPECT_EQ(ctx.readoutDivider, c.readoutDivider);
    // All simulated cameras use configuration base 93, whatever their type.
    EXPECT_EQ(ctx.configBase, 93);
}

// Tick length is taps divided by the pixel clock: one tap at 28.375 MHz gives about 35.2 ns, and
// two taps at 40 MHz give 2e-6 / 40 = 50 ns.
INSTANTIATE_TEST_SUITE_P(Family1024, OpenModels,
    ::testing::Values(
        // 10-bit, one tap at 28.375 MHz, no LUT
        ModelCase{4, 1024, 1024, 10, 0x80001005u, 0, 0, 1e-6f / 28.375f, 1},
        // 8-bit with a LUT, two taps at 40 MHz
        ModelCase{10, 1024, 1024, 8, 0x80001201u, 0x40, 2, 2e-6f / 40.0f, 1},
        // 8-bit at 80 MHz: two camera taps of a four-tap sensor divide the line pause
        ModelCase{7, 1024, 1024, 8, 0x80001201u, 0x40, 2, 2e-6f / 80.0f, 2},
        // type 27 takes base 93 without looking at the firmware: no divider
        ModelCase{27, 1024, 1024, 8, 0x80001201u, 0x40, 2, 2e-6f / 80.0f, 1},
        ModelCase{14, 752, 582, 10, 0x80001005u, 0, 0, 1e-6f / 28.375f, 1},
        ModelCase{32, 1024, 128, 10, 0x80001005u, 0, 0, 1e-6f / 28.375f, 1}));

// One header variant with the open result, context fields, Serial result and tick length it must
// produce.
struct HeaderCase {
    const char *what;
    HeaderVariant variant;
    int result;
    uint32_t flags;
    int width, height;
    int serialResult;  // kvGetProperty "Serial"
    float clockPeriod;
};

// Only the current layout opens with 0; every other variant opens with result 2 but still returns
// a handle, whose fields show how much of the header was used.
TEST(OpenHeaders, EachHeaderKindGivesItsResult) {
    const HeaderCase cases[] = {
        {"current layout, check value matches", HeaderVariant::Current, 0, 0x10040, 1024, 1024, 0, 2e-6f / 40.0f},
        {"legacy layout stores last index", HeaderVariant::Legacy, 2, 0x10000, 1024, 1024, 0, 0.0f},
        {"bad check value, no legacy type", HeaderVariant::BadCheckValue, 2, 0, 0, 0, KV_ERR_HEADER_INVALID, 0.0f},
        {"erased EEPROM: size code 0xFF", HeaderVariant::Blank, 2, 0, 0, 0, KV_ERR_HEADER_INVALID, 0.0f},
        {"pixel clock 0 would make the tick infinite", HeaderVariant::ZeroPixelClock, 2, 0x10000, 1024, 1024, 0,
         0.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A known serial number lets the Serial property show whether the header was parsed.
        SimCamera1024 sim(10, {.serial = 4242, .header = c.variant});
        ASSERT_EQ(sim.openResult, c.result) << kvGetErrorString(sim.openResult);
        ASSERT_NE(sim.handle, nullptr) << "an invalid header still opens the camera";
        const auto &ctx = *camctl::context(sim.handle);
        EXPECT_EQ(ctx.flags, c.flags);
        EXPECT_EQ(ctx.sensorWidth, c.width);
        EXPECT_EQ(ctx.sensorHeight, c.height);
        // The tick length is compared exactly, because a header without a usable clock must leave
        // it at 0.0f, not at an infinite value.
        EXPECT_EQ(kvGetJiffy(sim.handle), c.clockPeriod);
        CameraValue v{};
        EXPECT_EQ(kvGetProperty(sim.handle, "Serial", &v), c.serialResult);
        if (c.serialResult == 0) {
            EXPECT_EQ(v.value.u, 4242u);
        }
        // Register and EEPROM access work whatever the header, so it can be repaired.
        EXPECT_EQ(kvReadEeprom(sim.handle, 1), sim.camera.eeprom(1));
    }
}

// A header that reaches past the EEPROM fails the open outright instead of returning result 2.
TEST(OpenHeaders, AHeaderBeyondTheEepromLimitFailsAndClosesThePort) {
    SimCamera1024 sim(10, {.header = HeaderVariant::Size4096});
    EXPECT_EQ(sim.openResult, KV_ERR_EEPROM_ADDRESS);
    EXPECT_EQ(sim.handle, nullptr);
    // The failed open released the port.
    int com = OpenCom(sim.port().c_str());
    EXPECT_GE(com, 0);
    CloseCom(com);
}

TEST(OpenSequence, SendsTheOpeningWritesAndReadsTheHeaderInThisOrder) {
    SimCamera1024 sim(10, {.open = false});
    void *h = nullptr;
    ASSERT_EQ(kvOpenCamera(sim.port().c_str(), &h), 0);
    sim.handle = h;
    auto bytes = sim.camera.hostBytes();
    // The first nine bytes are three 3-byte register writes.
    std::vector<unsigned char> head(bytes.begin(), bytes.begin() + 9);
    EXPECT_EQ(kvtest::hex(head), "0x4e 0x80 0xc0 0x4e 0x80 0xc0 0x45 0x83 0xc0")
        << "bank mode off twice, then both link status bits cleared";
    // Size code, 32 header bytes (10 bytes on the wire each), register 6.
    EXPECT_EQ(bytes.size(), 9u + 33u * 10u + 1u) << kvtest::hex(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    // The last byte is the request for register 6.
    EXPECT_EQ(bytes.back(), 0x06);
}

// Register 6 holds 0x20 before the open; that bit must reach the context flags next to the 0x40
// from the type 10 header.
TEST(OpenSequence, SeesVurIza2InRegister6) {
    SimCamera1024 sim(10, {.open = false});
    sim.camera.setReg(6, 0x20);
    void *h = nullptr;
    ASSERT_EQ(kvOpenCamera(sim.port().c_str(), &h), 0);
    sim.handle = h;
    EXPECT_EQ(camctl::context(h)->flags, 0x10000u | 0x40u | 0x20u);
}

TEST(OpenFailures, ReturnTheCodeAndLeaveThePortFree) {
    {
        SCOPED_TRACE("no such port");
        // Set to a non-null value so the test sees the failed open clear it.
        void *h = reinterpret_cast<void *>(1);
        EXPECT_EQ(kvOpenCamera("/dev/no-such-camera", &h), KV_ERR_PORT);
        EXPECT_EQ(h, nullptr);
        // kvInitCom fails the same way and returns null.
        EXPECT_EQ(kvInitCom("/dev/no-such-camera"), nullptr);
    }
    {
        SCOPED_TRACE("port already open");
        SimCamera1024 sim(10);
        ASSERT_EQ(sim.openResult, 0) << kvGetErrorString(sim.openResult);
        void *h = nullptr;
        // While the first handle holds the port, a second open of it fails.
        EXPECT_EQ(kvOpenCamera(sim.port().c_str(), &h), KV_ERR_PORT);
        EXPECT_EQ(h, nullptr);
    }
    {
        SCOPED_TRACE("link error while clearing the link status");
        SimCamera1024 sim(10, {.open = false});
        sim.camera.injectFault(kvsim::Fault::StatusRegister, 1, 6);  // the start byte of the register 5 write
        void *h = nullptr;
        EXPECT_EQ(kvOpenCamera(sim.port().c_str(), &h), KV_ERR_REGISTER);
        EXPECT_EQ(h, nullptr);
        int com = OpenCom(sim.port().c_str());
        EXPECT_GE(com, 0) << "the failed open closed the port";
        CloseCom(com);
    }
    {
        SCOPED_TRACE("camera falls silent while the header is read");
        SimCamera1024 sim(10, {.open = false});
        sim.camera.injectFault(kvsim::Fault::Silent, -1, 40);
        void *h = nullptr;
        kvtest::RealReplyWaits real;
        EXPECT_EQ(kvOpenCamera(sim.port().c_str(), &h), KV_ERR_TIMEOUT);
        EXPECT_EQ(h, nullptr);
        int com = OpenCom(sim.port().c_str());
        EXPECT_GE(com, 0);
        CloseCom(com);
    }
}

// kvInitCom opens and reads the header like kvOpenCamera, and its handle is closed with
// kvCloseCom.
TEST(OpenVariants, InitComAndRawHandles) {
    SimCamera1024 sim(4, {.open = false});
    void *h = kvInitCom(sim.port().c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(camctl::context(h)->maxBitDepth, 10);
    EXPECT_EQ(kvCloseCom(h), 0);

    // An invalid port number gives no handle.
    EXPECT_EQ(kvOpenCameraRaw(-1), nullptr);
    int com = OpenCom(sim.port().c_str());
    ASSERT_GE(com, 0);
    // The log is cleared so only traffic caused by the raw handle remains.
    sim.camera.clearWireLog();
    void *raw = kvOpenCameraRaw(com);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(kvtest::hex(sim.camera.hostBytes()), "(none)") << "a raw handle is made without traffic";
    // No header was read, so no flags are set.
    EXPECT_EQ(camctl::context(raw)->flags, 0u);
    // The register cache starts fresh: cacheable registers are fetched once.
    sim.camera.setReg(15, 0x5B);
    // Two reads but only one request byte (0x0f) on the wire: the second read is answered from the
    // cache.
    EXPECT_EQ(kvReadReg(raw, 15), 0x5B);
    EXPECT_EQ(kvReadReg(raw, 15), 0x5B);
    EXPECT_EQ(kvtest::hex(sim.camera.hostBytes()), "0x0f");
    EXPECT_EQ(kvCloseCamera(raw), 0);
}

TEST(Close, AFailedCloseKeepsTheHandle) {
    SimCamera1024 sim(10, {.open = false});
    int com = OpenCom(sim.port().c_str());
    ASSERT_GE(com, 0);
    void *h = kvOpenCameraRaw(com);
    ASSERT_NE(h, nullptr);
    // The port is closed outside the library, so the library's own close fails.
    ASSERT_NE(CloseCom(com), 0);  // behind the library's back
    // A failed close returns 0x80000000 as an int.
    EXPECT_EQ(kvCloseCamera(h), static_cast<int>(0x80000000));
    // The context is still there and usable as far as it goes without the port.
    EXPECT_EQ(camctl::context(h)->port, com);
    // The handle still works as far as it can, but a read now times out.
    EXPECT_EQ(kvReadReg(h, 12), KV_ERR_TIMEOUT);
    // The failed close kept the context, so the test frees it to avoid a leak.
    delete camctl::context(h);  // nothing else can free it now
}

TEST(Reset, ReloadsTheSavedRegistersAndWaitsForTheCamera) {
    SimCamera1024 sim(10);
    ASSERT_EQ(sim.openResult, 0);
    // These writes leave 0x07 and 0x99 in the library's cache; after the reset the camera reloads
    // its saved values (0 and 8), and the reads below must return those.
    ASSERT_EQ(kvWriteReg(sim.handle, 12, 0x07), 0);
    ASSERT_EQ(kvWriteReg(sim.handle, 32, 0x99), 0);
    sim.camera.clearWireLog();
    sim.camera.resetCounters();
    ASSERT_EQ(kvResetCamera(sim.handle), 0);
    EXPECT_EQ(sim.camera.resets(), 2) << "one reset in bank mode, one without";
    auto bytes = sim.camera.hostBytes();
    std::vector<unsigned char> head(bytes.begin(), bytes.begin() + 7);
    // Two register writes followed by one status poll (0x04).
    EXPECT_EQ(kvtest::hex(head), "0x4e 0x81 0xc0 0x44 0x80 0xc0 0x04");
    // Bank mode is off after the reset.
    EXPECT_EQ(sim.camera.reg(14), 0);
    EXPECT_EQ(kvReadReg(sim.handle, 12), 0x00);
    EXPECT_EQ(kvReadReg(sim.handle, 32), 8);
}

TEST(Reset, ACameraThatStaysInResetGivesTheBusyError) {
    kvsim::Camera1024Options slow;
    // A reset that keeps the camera busy for 3 seconds, long enough for the library to give up
    // waiting.
    slow.resetBusyTime = std::chrono::seconds(3);
    kvsim::Camera1024 camera(10, slow);
    kvsim::PtyServer server(camera);
    void *h = nullptr;
    ASSERT_EQ(kvOpenCamera(server.slavePath().c_str(), &h), 0);
    camera.clearWireLog();
    EXPECT_EQ(kvResetCamera(h), KV_ERR_EEPROM_BUSY);
    auto bytes = camera.hostBytes();
    // The wait gives up after five status polls.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0x04), 5) << "five status polls";
    EXPECT_EQ(kvCloseCamera(h), 0);
}

TEST(Reset, AResetThatFailsAfterTheCameraReloadedForgetsTheCache) {
    kvsim::Camera1024Options quick;
    quick.resetBusyTime = std::chrono::microseconds(0);
    kvsim::Camera1024 camera(10, quick);
    kvsim::PtyServer server(camera);
    void *h = nullptr;
    {
        kvtest::RealReplyWaits real;
        ASSERT_EQ(kvOpenCamera(server.slavePath().c_str(), &h), 0);
    }
    // Register 32 is written so the cache holds a value that the reset replaces.
    ASSERT_EQ(kvWriteReg(h, 32, 0x99), 0);  // cached line pause
    // Bank-mode reset (7 bytes: two writes, one status poll), then the second
    // reset is started (6 bytes) and the camera falls silent during its wait.
    camera.injectFault(kvsim::Fault::Silent, -1, 13);
    EXPECT_EQ(kvResetCamera(h), KV_ERR_TIMEOUT);
    // The fault is cleared so the reads below reach the camera.
    camera.injectFault(kvsim::Fault::None);
    ASSERT_EQ(camera.reg(32), 8) << "the camera reloaded its saved line pause";
    // Register 32 must be fetched again after the failed reset instead of being answered with the
    // cached 0x99.
    EXPECT_EQ(kvReadReg(h, 32), 8) << "the cache must not answer with the value from before the reset";
    EXPECT_EQ(kvCloseCamera(h), 0);
}

}  // namespace

// The register protocol through a network serial server instead of a tty.
TEST(OpenOverNetwork, ASocketPortCarriesTheWholeProtocol) {
    kvsim::Camera1024 camera(10);
    // The simulator is served over TCP; server.port() gives the port it actually listens on.
    kvsim::TcpServer server(camera, 0);
    const std::string name = "socket://127.0.0.1:" + std::to_string(server.port());
    void *h = nullptr;
    ASSERT_EQ(kvOpenCamera(name.c_str(), &h), 0) << name;
    camera.setReg(12, 0x5C);
    EXPECT_EQ(kvReadReg(h, 12), 0x5C);
    EXPECT_EQ(kvWriteReg(h, 13, 0xA7), 0);
    EXPECT_EQ(camera.reg(13), 0xA7);
    EXPECT_EQ(kvReadEeprom(h, 0x10), camera.eeprom(0x10));
    EXPECT_EQ(kvCloseCamera(h), 0);
    // A camera whose server went away fails instead of hanging.
    ASSERT_EQ(kvOpenCamera(name.c_str(), &h), 0);
    // The server is stopped while the handle is open; the read must then fail with a negative
    // code.
    server.stop();
    EXPECT_LT(kvReadReg(h, 14), 0);
    EXPECT_EQ(kvCloseCamera(h), 0);
}
