// What each camera family serves, checked against the family's own library on
// a simulated camera, and the promise built on it: for a 640-family camera the
// parameter rules, the camera object and the menus never call a function that
// its library carries only as a stub.
#include "browser_rules.h"
#include "calibration.h"
#include "camera1024.h"
#include "eeprom_flows.h"
#include "eeprom_transfer.h"
#include "fake_camctl.h"
#include "family_features.h"
#include "family_library.h"
#include "kvcam.h"
#include "parameter_parts.h"
#include "parameter_rules.h"
#include "pic640.h"
#include "pty_server.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using kvfamily::Family;
using kvremote::Feature;

namespace {

// A simulated camera of `family` served on a pty and opened through that
// family's library.
struct FamilyCamera {
    explicit FamilyCamera(Family f, const kvremote::CamctlApi *api = nullptr) : family(f) {
        if (f == Family::F1024)
            device = std::make_unique<kvsim::Camera1024>(10);
        else
            device = std::make_unique<kvsim::Pic640>(18, 1500);
        server = std::make_unique<kvsim::PtyServer>(*device);
        int code = -1;
        cam = kvremote::KVCam::open(server->slavePath(), code,
                                    api != nullptr ? *api : kvfamily::familyLibrary(f).api, f);
        openCode = code;
    }
    ~FamilyCamera() {
        if (cam) cam->closePort();
    }
    Family family;
    std::unique_ptr<kvsim::Device> device;
    std::unique_ptr<kvsim::PtyServer> server;
    std::unique_ptr<kvremote::KVCam> cam;
    int openCode = -1;
};

// Whether the library answers for `feature` as a library that has it: its
// readers give something other than -860, its setters other than 32, and a
// frame time it is given is the frame time it then holds.
bool libraryServes(kvremote::KVCam &cam, Feature feature) {
    const kvremote::CamctlApi &api = cam.api();
    void *h = cam.handle();
    switch (feature) {
    case Feature::HighGain: return api.readGain(h) != KV_ERR_UNSUPPORTED;
    case Feature::ConstantFrameRate: return api.readCFR(h) != KV_ERR_UNSUPPORTED;
    case Feature::VurIza: return api.readVurIza(h) != KV_ERR_UNSUPPORTED;
    case Feature::Skim: return api.readSkim(h) != KV_ERR_UNSUPPORTED;
    case Feature::ReferenceVoltages: return api.readDACDefaults(h, 0) != KV_ERR_UNSUPPORTED;
    case Feature::WindowMasks: {
        int first = 0, second = 0;
        return api.readWindowMask(h, 0, &first, &second) != KV_ERR_UNSUPPORTED;
    }
    case Feature::LutTransfer: {
        std::vector<unsigned char> buf(65536);
        return api.readLUT(h, 0, buf.data()) != KV_ERR_UNSUPPORTED;
    }
    case Feature::TriggerModes: {
        CameraValue v{};
        return api.getProperty(h, "TriggerMode", &v) != KV_ERR_UNKNOWN_PROPERTY;
    }
    case Feature::FrameTime: {
        const float before = api.readFrameTime(h);
        const float wanted = before * 2 + 0.01f;
        api.setFrameTime(h, wanted);
        return std::fabs(api.readFrameTime(h) - wanted) < wanted * 0.01f;
    }
    case Feature::FactoryReset: return api.restoreDefault(h) != KV_NOT_SUPPORTED;
    }
    return false;
}

}  // namespace

TEST(FamilyFeatures, RuleAgreesWithEachFamilysLibrary) {
    for (Family family : kvfamily::kFamilies) {
        FamilyCamera c(family);
        ASSERT_TRUE(c.cam) << kvfamily::familyName(family) << " open code " << c.openCode;
        for (Feature feature : kvremote::kFeatures) {
            EXPECT_EQ(kvremote::familyServes(family, feature), libraryServes(*c.cam, feature))
                << kvfamily::familyName(family) << " family, " << kvremote::featureName(feature);
        }
    }
}

namespace {

// Calls of the 640 library's stubs, by function name.
std::map<std::string, int> g_stubCalls;

// The 640 library's table with every stub counted before it answers.
kvremote::CamctlApi countingApi640() {
    kvremote::CamctlApi api = kvfamily::familyLibrary(Family::F640).api;
#define KV_COUNT(field, answer, ...)                                       \
    api.field = [](__VA_ARGS__) {                                          \
        ++g_stubCalls[#field];                                             \
        return answer;                                                     \
    };
    KV_COUNT(setGain, KV_NOT_SUPPORTED, void *, unsigned)
    KV_COUNT(readGain, KV_ERR_UNSUPPORTED, void *)
    KV_COUNT(setCFR, KV_NOT_SUPPORTED, void *, unsigned)
    KV_COUNT(readCFR, KV_ERR_UNSUPPORTED, void *)
    KV_COUNT(setFrameTime, 1, void *, float)
    KV_COUNT(setVurIza, KV_NOT_SUPPORTED, void *, int)
    KV_COUNT(setVurIza2, KV_NOT_SUPPORTED, void *, int, int, float)
    KV_COUNT(readVurIza, KV_ERR_UNSUPPORTED, void *)
    KV_COUNT(readVurIza2, KV_NOT_SUPPORTED, void *, int *, int *, float *)
    KV_COUNT(setSkim, KV_NOT_SUPPORTED, void *, int)
    KV_COUNT(readSkim, KV_ERR_UNSUPPORTED, void *)
    KV_COUNT(setDAC, KV_NOT_SUPPORTED, void *, unsigned, unsigned)
    KV_COUNT(readDACDefaults, KV_ERR_UNSUPPORTED, void *, int)
    KV_COUNT(restoreDefault, KV_NOT_SUPPORTED, void *)
    KV_COUNT(readWindowMask, KV_ERR_UNSUPPORTED, void *, int, int *, int *)
    KV_COUNT(setWindowMask, KV_NOT_SUPPORTED, void *, int, int, int)
    KV_COUNT(readLUT, KV_ERR_UNSUPPORTED, void *, int, unsigned char *)
    KV_COUNT(writeLUT, KV_NOT_SUPPORTED, void *, int, const unsigned char *)
    KV_COUNT(setCLKSrc, KV_NOT_SUPPORTED, void *, unsigned)
#undef KV_COUNT
    return api;
}

std::string dump(const std::map<std::string, int> &calls) {
    std::string out;
    for (const auto &[name, n] : calls) out += name + " x" + std::to_string(n) + "\n";
    return out;
}

}  // namespace

// Every control of the parameter dialog and of the calibration commands, run
// on a 640-family camera as a person would: none reaches a stub.
TEST(FamilyFeatures, NoStubIsCalledFor640Camera) {
    g_stubCalls.clear();
    static const kvremote::CamctlApi api = countingApi640();
    FamilyCamera c(Family::F640, &api);
    ASSERT_TRUE(c.cam) << "open code " << c.openCode;
    kvremote::KVCam &cam = *c.cam;
    kvtest::ScriptedPrompt prompt;
    kvtest::RecordingShell shell;
    prompt.answers = {true, true, true};
    kvremote::ParameterRules rules(cam, prompt, shell);

    const kvremote::ParameterState state = rules.load();
    rules.setFrameTime("25", true, true);
    rules.setFrameTime("25", false, true);
    rules.setSkim(true, true);
    rules.setSkimVoltage(30000);
    rules.setHighGain(true);
    using Change = kvremote::ParameterRules::VurIzaChange;
    rules.setVurIza(kvremote::VurIzaMode::VurIza2, 60, 40, 50, true, 30000, Change::Mode);
    rules.setVurIza(kvremote::VurIzaMode::VurIza2, 30, 40, 50, true, 30000, Change::LL1);
    rules.setVurIza(kvremote::VurIzaMode::Off, 30, 40, 50, false, 0, Change::Mode);
    EXPECT_FALSE(rules.factoryReset()) << "a 640 camera has no factory settings to restore";
    rules.applyWindow(1, 0, 0, 640, 480);  // "Mask 1" on a camera without masks
    cam.effectiveLineCount();
    for (int kind = 0; kind < 4; ++kind) cam.readCharacteristic(kind);
    cam.setVurIza(0);

    kvremote::CalibrationState cal{};
    kvremote::CalibrationEnv env{&cam, shell, false};
    kvremote::readCalibrationBoxes(cal, env);
    kvremote::setCalibrationVoltages(cal, env);
    kvremote::calibrationChanged(kvremote::ID_CAL_HIGH_GAIN, cal, env);
    kvremote::calibrationChanged(kvremote::ID_CAL_SKIM, cal, env);

    EXPECT_TRUE(g_stubCalls.empty()) << dump(g_stubCalls);
    EXPECT_EQ(prompt.titles(), std::vector<std::string>{}) << "nothing was asked for parts the camera lacks";

    // And the parts that call them are offered disabled.
    const kvremote::ParameterParts parts = kvremote::parameterParts(cam, state);
    EXPECT_FALSE(parts.highGain || parts.constantFrameRate || parts.frameTime || parts.advancedTrigger ||
                 parts.vurIza || parts.skim || parts.editLut || parts.factoryReset);
    const kvremote::MenuState menus = kvremote::menuState(&cam);
    EXPECT_TRUE(menus.tools && menus.registers && menus.configure);
    EXPECT_FALSE(menus.calibration);
}

TEST(FamilyFeatures, The1024CameraKeepsEveryPart) {
    FamilyCamera c(Family::F1024);
    ASSERT_TRUE(c.cam) << "open code " << c.openCode;
    kvtest::ScriptedPrompt prompt;
    kvtest::RecordingShell shell;
    kvremote::ParameterRules rules(*c.cam, prompt, shell);
    const kvremote::ParameterParts parts = kvremote::parameterParts(*c.cam, rules.load());
    EXPECT_TRUE(parts.highGain && parts.constantFrameRate && parts.frameTime && parts.advancedTrigger &&
                parts.vurIza && parts.skim && parts.editLut && parts.factoryReset);
    const kvremote::MenuState menus = kvremote::menuState(c.cam.get());
    EXPECT_TRUE(menus.tools && menus.registers && menus.configure && menus.calibration);
    EXPECT_FALSE(kvremote::menuState(nullptr).tools);
}

// "Dump Settings..." on a 640-family camera holds every byte that its camera
// stores as power-on defaults and nothing of its size code or header, and
// programmed back it restores them.
TEST(FamilyFeatures, SettingsDumpOf640CameraHoldsWhatItStores) {
    FamilyCamera c(Family::F640);
    ASSERT_TRUE(c.cam) << "open code " << c.openCode;
    auto &pic = static_cast<kvsim::Pic640 &>(*c.device);
    // Words the save may write are marked first, so every byte it writes shows.
    for (int w = 1; w < 0x70; ++w) pic.setEepromWord(w, 0xA5A5);
    const auto marked = pic.eepromBytes();
    ASSERT_EQ(c.cam->api().saveConfig(c.cam->handle()), 0);
    const auto stored = pic.eepromBytes();

    const auto ranges = kvhex::dumpRanges640(256, true);
    auto inDump = [&](unsigned a) {
        for (const auto &r : ranges)
            if (a >= r.first && a <= r.last) return true;
        return false;
    };
    int saved = 0;
    for (unsigned a = 0; a < stored.size(); ++a) {
        if (stored[a] == marked[a]) continue;
        ++saved;
        EXPECT_TRUE(inDump(a)) << "stored byte 0x" << std::hex << a << " is not dumped";
    }
    EXPECT_GT(saved, 60) << "the save wrote too little to tell";
    for (unsigned a : {0u, 1u}) EXPECT_FALSE(inDump(a)) << "the size code is no setting";
    for (unsigned a = kvsim::Pic640::kHeaderByte; a < 256; ++a) EXPECT_FALSE(inDump(a)) << "header byte " << a;

    // Dump, spoil the stored settings, program the dump back.
    char tmpl[] = "/tmp/kvremote-640-XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    const std::string file = (dir / "settings.hex").string();
    kvtest::ScriptedPrompt prompt;
    kvtest::RecordingShell shell;
    prompt.files = {file};
    kvremote::dumpCommand(*c.cam, true, prompt, shell);
    ASSERT_TRUE(std::filesystem::exists(file));
    for (int w : {1, 0x17, 0x2B, 0x35, 0x40, 0x42}) pic.setEepromWord(w, 0x0000);
    prompt.files = {file};
    prompt.answers = {true};
    EXPECT_GT(kvremote::recoveryCommand(*c.cam, false, prompt, shell), 0);
    const auto restored = pic.eepromBytes();
    for (unsigned a = 0; a < restored.size(); ++a)
        EXPECT_EQ(restored[a], stored[a]) << "byte 0x" << std::hex << a;
    std::filesystem::remove_all(dir);
}
