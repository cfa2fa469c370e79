/*
 * Drives the EEPROM dump and recovery commands against the fake camera library and checks what
 * they leave behind. Each test runs with a fresh fake whose EEPROM holds a byte pattern and a
 * matching header check, an open camera, and a log sink that collects Error-level lines. A test
 * loads the ScriptedPrompt with file names and Yes/No answers before each command, runs
 * dumpCommand, recoveryCommand or dumpToFile, and then checks several things: the fake's counters
 * (writes, write enables, resets, closes, opens), the dialogs the prompt recorded, the
 * RecordingShell's progress and status state, and the logged text. Table-driven cases call
 * resetFake and stampHeader again before each case, so no case sees another case's EEPROM or
 * counters.
 */
#include "camera_commands.h"
#include "eeprom_flows.h"
#include "eeprom_transfer.h"
#include "fake_camctl.h"
#include "hex_file.h"
#include "image_structure.h"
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

// Returns each byte as two uppercase hex digits followed by a space, stopping early at the end of
// the vector; for bytes 0x0A, 0xFF it returns "0A FF ". The 4-byte buffer fits two digits, the
// space and the terminator.
std::string hex(const std::vector<uint8_t> &b, size_t from, size_t n) {
    std::string s;
    char buf[4];
    for (size_t i = from; i < from + n && i < b.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X ", b[i]);
        s += buf;
    }
    return s;
}

// Gives the 2048-byte EEPROM a current header with a valid check value.
void stampHeader(std::vector<uint8_t> &eeprom) {
    // The check covers the 30 bytes 0x7E0..0x7FD and is stored little-endian in the last two
    // bytes: a check of 0x1234 puts 0x34 at 0x7FE and 0x12 at 0x7FF. It must run after any change
    // to those 30 bytes, or the header no longer matches.
    uint16_t check = kvhex::headerCheckValue(std::span<const uint8_t>(eeprom).subspan(0x7E0, 30));
    eeprom[0x7FE] = static_cast<uint8_t>(check);
    eeprom[0x7FF] = static_cast<uint8_t>(check >> 8);
}

// Every test starts from a fresh fake, a private temporary folder and a camera opened on the fake
// library.
class EepromFlows : public ::testing::Test {
protected:
    // Hands out the scripted file names and answers, and records every dialog shown (title, text,
    // kind, icon).
    kvtest::ScriptedPrompt prompt;
    kvtest::RecordingShell shell;
    // Text of each Error-level log line, filled by the sink installed in SetUp.
    std::vector<std::string> errors;
    fs::path dir;
    std::unique_ptr<KVCam> cam;

    void SetUp() override {
        kvtest::resetFake();
        // Address 0 is skipped, so it keeps the size code that resetFake leaves (the dump later
        // carries 6 there). Every other byte gets a*13+1 truncated to 8 bits: a=1 gives 14, a=20
        // gives 261, stored as 5. The header is stamped afterwards so its check matches this
        // pattern.
        for (size_t a = 1; a < fake().eeprom.size(); ++a) fake().eeprom[a] = static_cast<uint8_t>(a * 13 + 1);
        stampHeader(fake().eeprom);
        // mkdtemp replaces the X's in place, so the template must be a writable array, not a
        // literal.
        char tmpl[] = "/tmp/kvremote-flows-XXXXXX";
        dir = mkdtemp(tmpl);
        // The lambda captures this, so TearDown clears the sink before the fixture goes away.
        setLogSink([this](LogLevel l, const std::string &t) {
            if (l == LogLevel::Error) errors.push_back(t);
        });
        int code = 0;
        // code receives the library's open code; an ASSERT failure in SetUp skips the test body.
        cam = KVCam::open("/dev/ttyS0", code, kvtest::fakeApi());
        ASSERT_TRUE(cam);
    }
    void TearDown() override {
        setLogSink({});
        fs::remove_all(dir);
    }
    // Dumps the whole fake EEPROM to `name` in the test folder.
    fs::path dumpTo(const char *name) {
        fs::path file = dir / name;
        prompt.files = {file.string()};
        // false asks for the whole EEPROM; true gives the settings dump checked in
        // SettingsDumpRangesByFirmware.
        dumpCommand(*cam, false, prompt, shell);
        // Cleared so the dump's dialogs don't appear among the next command's recorded titles.
        prompt = {};
        return file;
    }
    // Runs the recovery with the file and the Yes/No answers given.
    int recover(KVCam &c, const fs::path &file, bool expert, std::deque<bool> answers) {
        // Starting empty means the shown dialogs and titles hold only this recovery's dialogs.
        prompt = {};
        prompt.files = {file.string()};
        prompt.answers = std::move(answers);
        return recoveryCommand(c, expert, prompt, shell);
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
    // Snapshot taken before damaging, to compare against after recovery.
    auto original = fake().eeprom;
    fs::path file = dir / "dump.hex";
    prompt.files = {file.string()};
    dumpCommand(*cam, false, prompt, shell);
    ASSERT_TRUE(fs::exists(file)) << "titles seen: " << prompt.shown.size();
    // The default name joins the type code and the serial, padded to 4 and 8 digits.
    EXPECT_EQ(prompt.defaultNames, std::vector<std::string>{"0004-00001500.hex"});
    EXPECT_EQ(shell.progressTitles, std::vector<std::string>{"Please be patient / Reading Eeprom"});
    // Zero means the progress window opened for the read was closed again.
    EXPECT_EQ(shell.progressOpen, 0);

    kvhex::HexImage img;
    ASSERT_EQ(kvhex::loadHexFile(file.string(), img), 0);
    EXPECT_TRUE(kvhex::verify(img));
    EXPECT_EQ(img.serial, 1500u);
    std::string text = read(file);
    // A dumped line is the address, a colon and 16 bytes. Bytes outside the dumped ranges print as
    // "--", which is why the 0x400 line is all dashes.
    EXPECT_NE(text.find("\n3f0: " + hex(original, 0x3F0, 16) + "\n"), std::string::npos);
    EXPECT_NE(text.find("\n400: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"), std::string::npos);

    // Damage the header and the settings, then recover.
    for (size_t a : {0x10u, 0x50u, 0x7E5u, 0x7FFu}) fake().eeprom[a] ^= 0x5A;
    fake().eeprom[0x500] = 0x00;  // outside the dump: must stay as it is
    prompt = {};
    prompt.files = {file.string()};
    // A single Yes answers the Confirmation question.
    prompt.answers = {true};
    int rc = recoveryCommand(*cam, false, prompt, shell);
    // On success the recovery returns the EEPROM size.
    EXPECT_EQ(rc, 2048);
    EXPECT_EQ(prompt.titles(), (std::vector<std::string>{"Select EEPROM file", "Confirmation"}));
    for (size_t a = 0; a < 0x400; ++a) ASSERT_EQ(fake().eeprom[a], original[a]) << "address " << a;
    for (size_t a = 0x7E0; a < 0x800; ++a) ASSERT_EQ(fake().eeprom[a], original[a]) << "address " << a;
    EXPECT_EQ(fake().eeprom[0x500], 0x00) << "a \"--\" byte was written";
    // Only bytes present in the file are written: 0x400 + 0x20 = 1056, that is 0..0x3FF plus the
    // 32 header bytes 0x7E0..0x7FF.
    EXPECT_EQ(fake().eepromWrites, 0x400 + 0x20);
    // Write enable is switched on before programming and off after it.
    EXPECT_EQ(fake().writeEnables, (std::vector<int>{1, 0}));
    EXPECT_EQ(fake().resets, 1) << "the camera is reset after programming";
    EXPECT_EQ(fake().closes, 1) << "the camera is closed and opened again after programming";
    EXPECT_EQ(fake().opens, 2);
    // gtest streams the message only on failure, so errors.front() is never read from an empty
    // vector.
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
        // With firmware 15 only 0x35..0x4A and 0x59..0xAC are marked for writing; every other
        // address must be unmarked.
        bool inside = (a >= 0x35 && a <= 0x4A) || (a >= 0x59 && a <= 0xAC);
        ASSERT_EQ((img.flags[a] & kvhex::kToWrite) != 0, inside) << std::hex << a;
    }
    EXPECT_TRUE(kvhex::verify(img));
}

TEST_F(EepromFlows, DumpFailuresAndCancel) {
    // Size byte unreadable.
    fake().failReadAt = 0;
    prompt.files = {(dir / "x.hex").string()};
    // failReadAt 0 fails the first read, so the size byte cannot be read. The flow shows one Error
    // naming $00 and creates no file.
    dumpToFile(*cam, kvhex::dumpRanges(2048, 0, false), prompt, shell);
    ASSERT_EQ(prompt.titles(), std::vector<std::string>{"Error"});
    EXPECT_EQ(prompt.shown[0].text, "EEPROM Size error\nProbably your EEPROM is corrupted at $00\n");
    EXPECT_FALSE(fs::exists(dir / "x.hex"));

    // Unwritable file.
    fake().failReadAt = -1;
    prompt = {};
    // The folder "missing" does not exist, so the file cannot be created.
    prompt.files = {(dir / "missing" / "x.hex").string()};
    dumpCommand(*cam, false, prompt, shell);
    EXPECT_EQ(prompt.titles().back(), "Cannot overwrite existing file");

    // Cancelled read writes nothing.
    prompt = {};
    prompt.files = {(dir / "c.hex").string()};
    // The shell cancels partway through the read. dumpToFile then returns -1, creates no file and
    // closes its progress window.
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
    // Only the serial text changes, and the checksum stored in the file is left as it was.
    text.replace(pos, 8, "00001501");
    std::ofstream(file) << text;

    // Outside expert mode the load error ends the flow with 0 and no writes or resets. In expert
    // mode the two Yes answers carry it on to programming all 0x420 marked bytes.
    for (bool expert : {false, true}) {
        kvtest::resetFake();
        stampHeader(fake().eeprom);
        prompt = {};
        prompt.files = {file.string()};
        prompt.answers = {true, true};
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
    // Only "bad EOL" appears, so the serial-mismatch runs above logged nothing at Error level.
    EXPECT_EQ(errors, std::vector<std::string>{"bad EOL"});
}

TEST_F(EepromFlows, RecoveryComparesSerialAndTypeCodeWheneverTheCameraTellsThem) {
    fs::path file = dumpTo("dump.hex");  // serial 1500, type 4
    const std::string mismatch =
        "This hex file belongs to camera 0004 00001500,\nnot to the open camera 0004 00001501.";
    const std::string unknown =
        "The camera cannot tell its serial and type code. This file belongs to\n"
        "a QS-D1024-28-CL-10, type code 0004, serial 00001500.";
    struct Case {
        const char *what;
        int openCode;
        bool expert;
        int cameraSerial;  // -1: the camera cannot tell
        std::deque<bool> answers;
        bool programs;
        std::string lastText;  // a part of the last prompt's text
    } cases[] = {
        {"own file", 0, false, 1500, {true}, true, "Are you sure"},
        {"another camera's file", 0, false, 1501, {true}, false, mismatch + "\nPlease select the file"},
        {"legacy header, another camera's file", 2, false, 1501, {true}, false, mismatch},
        {"another camera's file, expert says no", 0, true, 1501, {false, true}, false, "Program it anyway?"},
        {"another camera's file, expert says yes", 0, true, 1501, {true, true}, true, "Are you sure"},
        {"header unreadable", 2, false, -1, {true}, true, unknown},
    };
    // Each case opens its own camera on another port after setting the fake's open code and
    // Serial. Serial is removed when the camera is meant to be unable to tell who it is.
    for (const auto &c : cases) {
        kvtest::resetFake();
        stampHeader(fake().eeprom);
        fake().openCode = c.openCode;
        if (c.cameraSerial < 0)
            fake().remove("Serial");
        else
            fake().setInt("Serial", c.cameraSerial, CV_UINT32);
        int code = 0;
        auto other = KVCam::open("/dev/ttyS2", code, kvtest::fakeApi());
        ASSERT_TRUE(other) << c.what;
        int rc = recover(*other, file, c.expert, c.answers);
        // A refused recovery returns 0, a programmed one the EEPROM size.
        EXPECT_EQ(rc, c.programs ? 2048 : 0) << c.what;
        EXPECT_EQ(fake().eepromWrites > 0, c.programs) << c.what;
        ASSERT_FALSE(prompt.shown.empty()) << c.what;
        const auto &last = prompt.shown.back();
        EXPECT_NE(last.text.find(c.lastText), std::string::npos)
            << c.what << "\n  expected a part: " << c.lastText << "\n  came: " << last.text;
    }
}

TEST_F(EepromFlows, RecoveryRefusesAFileThatWouldLeaveTheCameraUnopenable) {
    // One flipped bit at address 0: size code 0x06 becomes 0x86 (4096 bytes),
    // with a checksum that matches, so only the structure check can catch it.
    fs::path good = dumpTo("dump.hex");
    kvhex::HexImage image;
    ASSERT_EQ(kvhex::loadHexFile(good.string(), image), 0);
    // Changes only the size code; updating the checksum afterwards means the checksum test passes
    // and only the structure test remains to catch it.
    image.data[0] = 0x86;
    kvhex::updateChecksum(image);
    fs::path bad = dir / "flipped.hex";
    ASSERT_TRUE(kvhex::writeHexFile(bad.string(), image));
    const std::string named = "byte 0 holds size code 0x86, which means 4096 bytes, but the file holds 2048";

    struct Case {
        const char *what;
        bool expert;
        std::deque<bool> answers;
        bool programs;
    } cases[] = {
        {"outside expert mode", false, {true, true}, false},
        {"expert mode, second question answered No", true, {false, true}, false},
        {"expert mode, second question answered Yes", true, {true, true}, true},
    };
    for (const auto &c : cases) {
        kvtest::resetFake();
        stampHeader(fake().eeprom);
        recover(*cam, bad, c.expert, c.answers);
        EXPECT_EQ(fake().eepromWrites > 0, c.programs) << c.what;
        ASSERT_GE(prompt.shown.size(), 2u) << c.what;
        // Outside expert mode the structure complaint is a message that ends the flow. In expert
        // mode it is a question whose answer decides.
        const auto &asked = prompt.shown[1];  // after the file dialog
        EXPECT_NE(asked.text.find(named), std::string::npos) << c.what << ": " << asked.text;
        EXPECT_EQ(asked.kind, c.expert ? "question" : "message") << c.what;
    }
    // The final case in the table is the expert Yes, so the EEPROM still holds its programmed byte
    // 0.
    EXPECT_EQ(fake().eeprom[0], 0x86) << "the expert's Yes programs the file as it is";
}

TEST_F(EepromFlows, FailedProgrammingIsReportedAsAFailure) {
    fs::path file = dumpTo("dump.hex");
    // The write at address 0x100 fails, so 256 bytes were written before the failure.
    fake().failWriteAt = 0x100;
    // Cleared so back() comes from this run.
    shell.statuses.clear();
    EXPECT_EQ(recover(*cam, file, false, {true}), KV_ERR_TIMEOUT);
    EXPECT_EQ(errors, (std::vector<std::string>{"EEPROM programming failed after 256 bytes!", "error -1018"}));
    ASSERT_EQ(prompt.titles(), (std::vector<std::string>{"Select EEPROM file", "Confirmation", "Error"}));
    EXPECT_EQ(prompt.shown.back().icon, Icon::Error);
    EXPECT_NE(prompt.shown.back().text.find("failed after 256 bytes were written:\nerror -1018"), std::string::npos)
        << prompt.shown.back().text;
    EXPECT_NE(prompt.shown.back().text.find("Program the file again"), std::string::npos);
    ASSERT_FALSE(shell.statuses.empty());
    EXPECT_EQ(shell.statuses.back(), kStatusError);
    EXPECT_EQ(fake().writeEnables, (std::vector<int>{1, 0}));
    // A half-written EEPROM is neither loaded by a reset nor reopened: the
    // same handle programs the file again.
    EXPECT_EQ(fake().resets, 0);
    EXPECT_EQ(fake().closes, 0);
    EXPECT_EQ(shell.progressOpen, 0);

    // The same handle programs the file again once writes succeed.
    fake().failWriteAt = -1;
    EXPECT_EQ(recover(*cam, file, false, {true}), 2048);
    EXPECT_EQ(shell.statuses.back(), kStatusOk);

    // "No" at the confirmation programs nothing.
    fake().eepromWrites = 0;
    EXPECT_EQ(recover(*cam, file, false, {false}), 0);
    EXPECT_EQ(fake().eepromWrites, 0);
}

TEST_F(EepromFlows, RecoveryReopensTheCameraWithItsNewHeader) {
    fs::path file = dumpTo("dump.hex");
    // A camera that opened with a header problem, so it is not configurable.
    kvtest::resetFake();
    // Every byte except the size code becomes 0xFF. Together with open code 2 and no Serial or
    // TypeCode, the camera opens but is not configurable.
    for (size_t a = 1; a < fake().eeprom.size(); ++a) fake().eeprom[a] = 0xFF;
    fake().openCode = 2;
    fake().remove("Serial");
    fake().remove("TypeCode");
    int code = 0;
    auto damaged = KVCam::open("/dev/ttyS3", code, kvtest::fakeApi());
    ASSERT_TRUE(damaged);
    ASSERT_FALSE(damaged->hasFlag(kCamConfigurable));

    // The library now finds a sound header.
    fake().openCode = 0;
    fake().setInt("NumberOfLUTs", 1);
    EXPECT_EQ(recover(*damaged, file, false, {true}), 2048);
    // resetFake zeroed the counters before the damaged open, so opens counts that open plus the
    // reopen done by the recovery.
    EXPECT_EQ(fake().closes, 1);
    EXPECT_EQ(fake().opens, 2);
    EXPECT_TRUE(damaged->hasFlag(kCamConfigurable));
    EXPECT_TRUE(damaged->hasFlag(kCamHasLuts));
    EXPECT_EQ(damaged->port(), "/dev/ttyS3");
}

TEST_F(EepromFlows, RawOpenRecoversACameraThatNoLongerOpens) {
    fs::path file = dumpTo("dump.hex");
    kvtest::resetFake();
    fake().eeprom[0] = 0x86;  // every full open now fails
    // With this code every full open fails, and only openRaw gives a handle.
    fake().openCode = KV_ERR_EEPROM_ADDRESS;
    int code = 0;
    ASSERT_FALSE(KVCam::open("/dev/ttyS4", code, kvtest::fakeApi()));
    auto raw = KVCam::openRaw("/dev/ttyS4", code, kvtest::fakeApi());
    ASSERT_TRUE(raw);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(raw->hasFlag(kCamRaw));
    EXPECT_TRUE(kvtest::isRawHandle(raw->handle()));

    // The camera cannot tell who it is: the confirmation names the file's camera.
    fake().openCode = 0;
    EXPECT_EQ(recover(*raw, file, false, {true}), 2048);
    EXPECT_EQ(fake().eeprom[0], 6);
    ASSERT_EQ(prompt.titles(), (std::vector<std::string>{"Select EEPROM file", "Confirmation"}));
    EXPECT_NE(prompt.shown.back().text.find("a QS-D1024-28-CL-10, type code 0004, serial 00001500."),
              std::string::npos)
        << prompt.shown.back().text;
    // Reopened in full with the repaired EEPROM.
    EXPECT_FALSE(raw->hasFlag(kCamRaw));
    EXPECT_TRUE(raw->hasFlag(kCamConfigurable));
    EXPECT_FALSE(kvtest::isRawHandle(raw->handle()));

    // A port that cannot be opened at all gives no camera.
    fake().openComCode = -1;
    EXPECT_FALSE(KVCam::openRaw("/dev/ttyS5", code, kvtest::fakeApi()));
    EXPECT_EQ(code, KV_ERR_PORT);
}

TEST_F(EepromFlows, RecoveryRefusesALutFile) {
    // A LUT file of this very camera: same serial and type code, a sound
    // checksum, but its bytes are curve values, not an EEPROM image.
    kvhex::HexImage lut;
    lut.resize(1024);
    lut.lut = true;
    lut.serial = 1500;
    lut.typeCode = 4;
    // Values rise by one every four addresses, 0 through 255 across the 1024 bytes.
    for (uint32_t a = 0; a < lut.size; ++a) lut.data[a] = static_cast<uint8_t>(a / 4);
    kvhex::updateChecksum(lut);
    fs::path file = dir / "curve.hex";
    ASSERT_TRUE(kvhex::writeHexFile(file.string(), lut));

    for (bool expert : {false, true}) {
        kvtest::resetFake();
        prompt = {};
        prompt.files = {file.string()};
        prompt.answers = {true};
        // Refused in both modes with a load error, and nothing is written.
        EXPECT_EQ(recoveryCommand(*cam, expert, prompt, shell), 0) << "expert " << expert;
        EXPECT_EQ(fake().eepromWrites, 0) << "expert " << expert << ": LUT bytes went into the EEPROM";
        ASSERT_FALSE(prompt.shown.empty());
        EXPECT_EQ(prompt.shown.back().title, "Error") << "expert " << expert;
        EXPECT_EQ(prompt.shown.back().text.rfind("Hex file load failed", 0), 0u) << prompt.shown.back().text;
    }
}

// Whatever the recovery ends in, the log window says it: programmed and
// reopened, or refused with the reason and that nothing was written; a reset
// says it was done or that it failed.
TEST_F(EepromFlows, RecoveryAndResetSayInTheLogWhatHappened) {
    fs::path file = dumpTo("dump.hex");  // serial 1500
    std::vector<std::string> log;
    // Replaces the fixture's sink and records lines of every level, not only errors.
    setLogSink([&](LogLevel, const std::string &t) { log.push_back(t); });
    // True if any recorded line contains the given part.
    auto logged = [&](const std::string &part) {
        for (const auto &line : log)
            if (line.find(part) != std::string::npos) return true;
        return false;
    };
    struct Case {
        const char *what;
        int cameraSerial;
        std::deque<bool> answers;
        std::string line;  // a part of a logged line
    } cases[] = {
        {"programmed", 1500, {true}, "EEPROM programmed from " + file.string() + "; the camera was reset"},
        {"not confirmed", 1500, {false}, "refused: not confirmed. Nothing was written."},
        {"another camera's file", 1501, {true}, "refused: the file belongs to another camera. Nothing was written."},
    };
    for (const auto &c : cases) {
        kvtest::resetFake();
        stampHeader(fake().eeprom);
        fake().setInt("Serial", c.cameraSerial, CV_UINT32);
        int code = 0;
        auto other = KVCam::open("/dev/ttyS2", code, kvtest::fakeApi());
        ASSERT_TRUE(other) << c.what;
        log.clear();
        recover(*other, file, false, c.answers);
        EXPECT_TRUE(logged(c.line)) << c.what << "\n  expected a line with: " << c.line;
    }

    log.clear();
    shell.statuses.clear();
    // A successful reset logs "Camera reset." and sets the OK status.
    resetRoutine(*cam, shell);
    EXPECT_TRUE(logged("Camera reset."));
    EXPECT_EQ(shell.statuses.back(), kStatusOk);
    // A reset that fails is no "Status OK".
    fake().resetCode = KV_ERR_TIMEOUT;
    log.clear();
    resetRoutine(*cam, shell);
    EXPECT_TRUE(logged("Camera reset failed: error -1018"));
    EXPECT_EQ(shell.statuses.back(), kStatusError);
}
