#include "eeprom_flows.h"
#include "eeprom_transfer.h"
#include "fake_camctl.h"
#include "hex_file.h"
#include "log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace kvremote;
using kvtest::fake;
namespace fs = std::filesystem;

namespace {

std::string hex(const std::vector<uint8_t> &b, size_t from, size_t n) {
    std::string s;
    char buf[4];
    for (size_t i = from; i < from + n && i < b.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X ", b[i]);
        s += buf;
    }
    return s;
}

class EepromFlows : public ::testing::Test {
protected:
    kvtest::ScriptedPrompt prompt;
    kvtest::RecordingShell shell;
    std::vector<std::string> errors;
    fs::path dir;
    std::unique_ptr<KVCam> cam;

    void SetUp() override {
        kvtest::resetFake();
        for (size_t a = 1; a < fake().eeprom.size(); ++a) fake().eeprom[a] = static_cast<uint8_t>(a * 13 + 1);
        char tmpl[] = "/tmp/kvremote-flows-XXXXXX";
        dir = mkdtemp(tmpl);
        setLogSink([this](LogLevel l, const std::string &t) {
            if (l == LogLevel::Error) errors.push_back(t);
        });
        int code = 0;
        cam = KVCam::open("/dev/ttyS0", code, kvtest::fakeApi());
        ASSERT_TRUE(cam);
    }
    void TearDown() override {
        setLogSink({});
        fs::remove_all(dir);
    }
    std::string read(const fs::path &p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

}  // namespace

TEST_F(EepromFlows, DumpThenRecoveryRestoresADamagedEeprom) {
    auto original = fake().eeprom;
    fs::path file = dir / "dump.hex";
    prompt.files = {file.string()};
    dumpCommand(*cam, false, prompt, shell);
    ASSERT_TRUE(fs::exists(file)) << "titles seen: " << prompt.shown.size();
    EXPECT_EQ(prompt.defaultNames, std::vector<std::string>{"0004-00001500.hex"});
    EXPECT_EQ(shell.progressTitles, std::vector<std::string>{"Please be patient / Reading Eeprom"});
    EXPECT_EQ(shell.progressOpen, 0);

    kvhex::HexImage img;
    ASSERT_EQ(kvhex::loadHexFile(file.string(), img), 0);
    EXPECT_TRUE(kvhex::verify(img));
    EXPECT_EQ(img.serial, 1500u);
    std::string text = read(file);
    EXPECT_NE(text.find("\n3f0: " + hex(original, 0x3F0, 16) + "\n"), std::string::npos);
    EXPECT_NE(text.find("\n400: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"), std::string::npos);

    // Damage the header and the settings, then recover.
    for (size_t a : {0x10u, 0x50u, 0x7E5u, 0x7FFu}) fake().eeprom[a] ^= 0x5A;
    fake().eeprom[0x500] = 0x00;  // outside the dump: must stay as it is
    prompt = {};
    prompt.files = {file.string()};
    prompt.answers = {true};
    int rc = recoveryCommand(*cam, false, prompt, shell);
    EXPECT_EQ(rc, 2048);
    EXPECT_EQ(prompt.titles(), (std::vector<std::string>{"Select EEPROM file", "Confirmation"}));
    for (size_t a = 0; a < 0x400; ++a) ASSERT_EQ(fake().eeprom[a], original[a]) << "address " << a;
    for (size_t a = 0x7E0; a < 0x800; ++a) ASSERT_EQ(fake().eeprom[a], original[a]) << "address " << a;
    EXPECT_EQ(fake().eeprom[0x500], 0x00) << "a \"--\" byte was written";
    EXPECT_EQ(fake().eepromWrites, 0x400 + 0x20);
    EXPECT_EQ(fake().writeEnables, (std::vector<int>{1, 0}));
    EXPECT_EQ(fake().resets, 1) << "the camera is reset after programming";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(EepromFlows, SettingsDumpRangesByFirmware) {
    fake().setInt("FirmwareVersion", 15, CV_SMALL);
    fs::path file = dir / "settings.hex";
    prompt.files = {file.string()};
    dumpCommand(*cam, true, prompt, shell);
    kvhex::HexImage img;
    ASSERT_EQ(kvhex::loadHexFile(file.string(), img), 0);
    for (uint32_t a = 0; a < img.size; ++a) {
        bool inside = (a >= 0x35 && a <= 0x4A) || (a >= 0x59 && a <= 0xAC);
        ASSERT_EQ((img.flags[a] & kvhex::kToWrite) != 0, inside) << std::hex << a;
    }
    EXPECT_TRUE(kvhex::verify(img));
}

TEST_F(EepromFlows, DumpFailuresAndCancel) {
    // Size byte unreadable.
    fake().failReadAt = 0;
    prompt.files = {(dir / "x.hex").string()};
    dumpToFile(*cam, kvhex::dumpRanges(2048, 0, false), prompt, shell);
    ASSERT_EQ(prompt.titles(), std::vector<std::string>{"Error"});
    EXPECT_EQ(prompt.shown[0].text, "EEPROM Size error\nProbably your EEPROM is corrupted at $00\n");
    EXPECT_FALSE(fs::exists(dir / "x.hex"));

    // Unwritable file.
    fake().failReadAt = -1;
    prompt = {};
    prompt.files = {(dir / "missing" / "x.hex").string()};
    dumpCommand(*cam, false, prompt, shell);
    EXPECT_EQ(prompt.titles().back(), "Cannot overwrite existing file");

    // Cancelled read writes nothing.
    prompt = {};
    prompt.files = {(dir / "c.hex").string()};
    shell.cancelAt = 20;
    EXPECT_EQ(dumpToFile(*cam, kvhex::dumpRanges(2048, 0, false), prompt, shell), -1);
    EXPECT_FALSE(fs::exists(dir / "c.hex"));
    EXPECT_EQ(shell.progressOpen, 0);
}

TEST_F(EepromFlows, RecoveryRefusesBadFilesOutsideExpertMode) {
    fs::path file = dir / "dump.hex";
    prompt.files = {file.string()};
    dumpCommand(*cam, false, prompt, shell);
    // The same data under another serial: the checksum no longer matches.
    std::string text = read(file);
    auto pos = text.find("00001500");
    ASSERT_NE(pos, std::string::npos);
    text.replace(pos, 8, "00001501");
    std::ofstream(file) << text;

    for (bool expert : {false, true}) {
        kvtest::resetFake();
        prompt = {};
        prompt.files = {file.string()};
        prompt.answers = {true};
        int rc = recoveryCommand(*cam, expert, prompt, shell);
        if (!expert) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(prompt.titles().back(), "Error");
            EXPECT_EQ(prompt.shown.back().text.rfind("Hex file load failed", 0), 0u);
            EXPECT_EQ(fake().eepromWrites, 0);
            EXPECT_EQ(fake().resets, 0);
        } else {
            EXPECT_EQ(rc, 2048);
            EXPECT_EQ(fake().eepromWrites, 0x420);
        }
    }

    // A parser error is refused in expert mode too, and its text logged.
    std::ofstream(file) << "% EEPROMSize : 32\n\n000: 00\n";
    prompt = {};
    prompt.files = {file.string()};
    prompt.answers = {true};
    EXPECT_EQ(recoveryCommand(*cam, true, prompt, shell), 0);
    EXPECT_EQ(errors, std::vector<std::string>{"bad EOL"});
}

TEST_F(EepromFlows, RecoveryTakesAnotherCamerasFileOnlyWhenItsOwnHeaderIsDamaged) {
    fs::path file = dir / "dump.hex";
    prompt.files = {file.string()};
    dumpCommand(*cam, false, prompt, shell);  // serial 1500, type 4
    struct Case {
        const char *what;
        int openCode;
        bool expert;
        int cameraSerial;
        bool programs;
    } cases[] = {
        {"own file", 0, false, 1500, true},
        {"another camera's file", 0, false, 1501, false},
        {"another camera's file, expert", 0, true, 1501, true},
        {"camera with damaged header", 2, false, 1501, true},
    };
    for (const auto &c : cases) {
        kvtest::resetFake();
        fake().openCode = c.openCode;
        fake().setInt("Serial", c.cameraSerial, CV_UINT32);
        int code = 0;
        auto other = KVCam::open("/dev/ttyS2", code, kvtest::fakeApi());
        ASSERT_TRUE(other) << c.what;
        prompt = {};
        prompt.files = {file.string()};
        prompt.answers = {true};
        int rc = recoveryCommand(*other, c.expert, prompt, shell);
        EXPECT_EQ(rc, c.programs ? 2048 : 0) << c.what;
        EXPECT_EQ(fake().eepromWrites > 0, c.programs) << c.what;
        if (!c.programs) {
            EXPECT_EQ(prompt.shown.back().text,
                      "This hex file belongs to camera 0004 00001500,\nnot to the open camera 0004 00001501.\n"
                      "Please select the file of this camera.")
                << c.what;
        }
    }
}

TEST_F(EepromFlows, RecoveryStopsAtFailedWriteAndStillResets) {
    fs::path file = dir / "dump.hex";
    prompt.files = {file.string()};
    dumpCommand(*cam, false, prompt, shell);
    fake().failWriteAt = 0x100;
    prompt = {};
    prompt.files = {file.string()};
    prompt.answers = {true};
    EXPECT_EQ(recoveryCommand(*cam, false, prompt, shell), KV_ERR_TIMEOUT);
    EXPECT_EQ(errors, (std::vector<std::string>{"EEPROM Download cancelled!", "error -1018"}));
    EXPECT_EQ(fake().writeEnables, (std::vector<int>{1, 0}));
    EXPECT_EQ(fake().resets, 1);
    EXPECT_EQ(shell.progressOpen, 0);

    // "No" at the confirmation programs nothing.
    fake().eepromWrites = 0;
    prompt = {};
    prompt.files = {file.string()};
    prompt.answers = {false};
    EXPECT_EQ(recoveryCommand(*cam, false, prompt, shell), 0);
    EXPECT_EQ(fake().eepromWrites, 0);
}

TEST_F(EepromFlows, RecoveryRefusesALutFile) {
    // A LUT file of this very camera: same serial and type code, a sound
    // checksum, but its bytes are curve values, not an EEPROM image.
    kvhex::HexImage lut;
    lut.resize(1024);
    lut.lut = true;
    lut.serial = 1500;
    lut.typeCode = 4;
    for (uint32_t a = 0; a < lut.size; ++a) lut.data[a] = static_cast<uint8_t>(a / 4);
    kvhex::updateChecksum(lut);
    fs::path file = dir / "curve.hex";
    ASSERT_TRUE(kvhex::writeHexFile(file.string(), lut));

    for (bool expert : {false, true}) {
        kvtest::resetFake();
        prompt = {};
        prompt.files = {file.string()};
        prompt.answers = {true};
        EXPECT_EQ(recoveryCommand(*cam, expert, prompt, shell), 0) << "expert " << expert;
        EXPECT_EQ(fake().eepromWrites, 0) << "expert " << expert << ": LUT bytes went into the EEPROM";
        ASSERT_FALSE(prompt.shown.empty());
        EXPECT_EQ(prompt.shown.back().title, "Error") << "expert " << expert;
        EXPECT_EQ(prompt.shown.back().text.rfind("Hex file load failed", 0), 0u) << prompt.shown.back().text;
    }
}
