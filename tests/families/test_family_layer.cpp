// The family layer: both libraries in one process, each camera driven through
// its own family's table, and the probe that tells the families apart without
// changing either camera.
#include "comio.h"
#include "family_library.h"
#include "family_open.h"
#include "family_probe.h"

#include "camera1024.h"
#include "pic640.h"
#include "pty_pair.h"
#include "pty_server.h"
#include "reply_waits.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

using namespace kvfamily;

namespace {

// A simulated camera of either family on a pseudo-terminal.
struct SimCamera {
    std::unique_ptr<kvsim::Device> device;
    std::unique_ptr<kvsim::PtyServer> server;
    const std::string &port() const { return server->slavePath(); }
};

SimCamera camera1024(uint32_t typeCode = 10) {
    SimCamera c;
    c.device = std::make_unique<kvsim::Camera1024>(typeCode);
    c.server = std::make_unique<kvsim::PtyServer>(*c.device);
    return c;
}

SimCamera camera640(uint32_t typeCode = 18) {
    SimCamera c;
    c.device = std::make_unique<kvsim::Pic640>(typeCode, 4711);
    c.server = std::make_unique<kvsim::PtyServer>(*c.device);
    return c;
}

std::string stringProperty(const kvremote::CamctlApi &api, void *handle, const char *name) {
    CameraValue v{};
    int r = api.getProperty(handle, name, &v);
    if (r != 0 || v.type != CV_STRING || v.value.s == nullptr) return "(code " + std::to_string(r) + ")";
    return v.value.s;
}

}  // namespace

TEST(FamilyLibraries, BothLoadAndReportTheirVersion) {
    for (Family f : kFamilies) {
        const FamilyLibrary &lib = familyLibrary(f);
        ASSERT_TRUE(lib.loaded) << familyName(f) << ": " << lib.error;
        int major = -1, minor = -1;
        lib.api.getVersionMajorMinor(&major, &minor);
        EXPECT_EQ(major, 0) << familyName(f);
        EXPECT_EQ(minor, 65) << familyName(f);
    }
    EXPECT_NE(familyLibrary(Family::F1024).path, familyLibrary(Family::F640).path);
}

// Both builds export the same names; each camera must still be served by its
// own library, also while the other family's camera is open.
TEST(FamilyLibraries, CamerasOfBothFamiliesSideBySide) {
    SimCamera c1024 = camera1024(), c640 = camera640();
    const kvremote::CamctlApi &a1024 = familyLibrary(Family::F1024).api;
    const kvremote::CamctlApi &a640 = familyLibrary(Family::F640).api;
    void *h1024 = nullptr, *h640 = nullptr;
    ASSERT_EQ(a1024.openCamera(c1024.port().c_str(), &h1024), 0);
    ASSERT_EQ(a640.openCamera(c640.port().c_str(), &h640), 0);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(stringProperty(a1024, h1024, "CameraClass"), "QS_Devoduz1");
        EXPECT_EQ(stringProperty(a640, h640, "CameraClass"), "QS_640");
    }
    WOI w{};
    ASSERT_EQ(a640.readWOI(h640, &w), 0);
    EXPECT_EQ(w.width, 640);
    ASSERT_EQ(a1024.readWOI(h1024, &w), 0);
    EXPECT_EQ(w.width, 1024);
    EXPECT_EQ(a1024.closeCom(h1024), 0);
    EXPECT_EQ(a640.closeCom(h640), 0) << "the 640 build closes through kvCloseCamera";
}

// The functions the 640 build does not export answer as the library answers
// for a feature the camera lacks, without touching the camera.
TEST(FamilyLibraries, FunctionsThe640BuildLacksAnswerNotSupported) {
    SimCamera c = camera640();
    const kvremote::CamctlApi &api = familyLibrary(Family::F640).api;
    void *h = nullptr;
    ASSERT_EQ(api.openCamera(c.port().c_str(), &h), 0);
    auto &pic = static_cast<kvsim::Pic640 &>(*c.device);
    size_t commands = pic.commandLog().size();
    int first = 7, second = 7;
    EXPECT_EQ(api.readWindowMask(h, 0, &first, &second), KV_ERR_UNSUPPORTED);
    EXPECT_EQ(api.setWindowMask(h, 0, 1, 2), KV_NOT_SUPPORTED);
    EXPECT_EQ(api.restoreDefault(h), KV_NOT_SUPPORTED);
    EXPECT_EQ(pic.commandLog().size(), commands);
    EXPECT_EQ(api.closeCom(h), 0);
}

TEST(FamilyProbe, RepliesTellTheFamilies) {
    struct Case {
        std::string reply;
        std::optional<Family> family;
    } cases[] = {
        {"\r=>", Family::F640},      // empty command line, then the prompt
        {"=>", Family::F640},        // prompt alone
        {"\x0D", Family::F1024},     // register 13 holding 0x0D
        {"=", Family::F1024},        // register 13 holding '=' and no '>' after it
        {std::string(1, '\0'), Family::F1024},
        {"", std::nullopt},
        {"\x7f#~", std::nullopt},    // noise
        {"ab", std::nullopt},
    };
    for (const Case &c : cases) EXPECT_EQ(familyOfReply(c.reply), c.family) << "reply of " << c.reply.size() << " bytes";
}

// The probe finds each family and leaves the camera as it was: the 1024
// camera saw one register read, the microcontroller one empty line.
TEST(FamilyProbe, FindsEachFamilyWithoutChangingTheCamera) {
    {
        SimCamera c = camera1024();
        auto &cam = static_cast<kvsim::Camera1024 &>(*c.device);
        ProbeResult r = probeFamily(c.port());
        ASSERT_EQ(r.outcome, ProbeOutcome::Found) << r.message;
        EXPECT_EQ(r.family, Family::F1024);
        auto log = cam.wireLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].host, 0x0D);
    }
    {
        SimCamera c = camera640();
        auto &pic = static_cast<kvsim::Pic640 &>(*c.device);
        ProbeResult r = probeFamily(c.port());
        ASSERT_EQ(r.outcome, ProbeOutcome::Found) << r.message;
        EXPECT_EQ(r.family, Family::F640);
        EXPECT_TRUE(pic.commandLog().empty());
        EXPECT_EQ(pic.emptyLines(), 1);
    }
}

TEST(FamilyProbe, PortsWithoutACamera) {
    kvtest::RealReplyWaits real;  // the silent port is waited for with the real reply wait
    kvtest::PtyPair silent;
    ProbeResult r = probeFamily(silent.slavePath());
    EXPECT_EQ(r.outcome, ProbeOutcome::NoAnswer);
    EXPECT_EQ(r.message, "no camera answered on " + silent.slavePath());

    SimCamera c = camera1024();
    int held = OpenCom(c.port().c_str());
    ASSERT_GE(held, 0);
    r = probeFamily(c.port());
    EXPECT_EQ(r.outcome, ProbeOutcome::PortUnavailable);
    EXPECT_EQ(r.message, c.port() + " is in use by another program");
    CloseCom(held);

    r = probeFamily("/nonexistent/ttyKV0");
    EXPECT_EQ(r.outcome, ProbeOutcome::PortUnavailable);
    EXPECT_EQ(r.message, "there is no port /nonexistent/ttyKV0");
}

// The open finds the family, or takes the one named; a wrong name reaches the
// camera with the wrong protocol and fails as the library says.
TEST(FamilyOpen, DetectedOrNamedFamily) {
    SimCamera c1024 = camera1024(), c640 = camera640();
    struct Case {
        const SimCamera &cam;
        std::optional<Family> named;
        int code;
        Family used;
    } cases[] = {
        {c1024, std::nullopt, 0, Family::F1024},
        {c640, std::nullopt, 0, Family::F640},
        {c640, Family::F640, 0, Family::F640},
        {c1024, Family::F640, KV_ERR_TIMEOUT, Family::F640},
    };
    for (const Case &k : cases) {
        // The wrong family's library times out: with its real waits.
        std::optional<kvtest::RealReplyWaits> real;
        if (k.code == KV_ERR_TIMEOUT) real.emplace();
        FamilyOpen o = openCamera(k.cam.port(), k.named);
        EXPECT_EQ(o.code, k.code) << k.cam.port() << " " << o.message;
        ASSERT_NE(o.library, nullptr);
        EXPECT_EQ(o.library->family, k.used);
        EXPECT_EQ(o.detected, !k.named.has_value());
        if (o.code >= 0) {
            EXPECT_EQ(o.library->api.closeCamera(o.handle), 0);
        }
    }
    kvtest::RealReplyWaits real;
    kvtest::PtyPair silent;
    FamilyOpen o = openCamera(silent.slavePath(), std::nullopt);
    EXPECT_EQ(o.code, KV_ERR_TIMEOUT);
    EXPECT_EQ(o.library, nullptr);
    EXPECT_EQ(o.message, "no camera answered on " + silent.slavePath());
}
