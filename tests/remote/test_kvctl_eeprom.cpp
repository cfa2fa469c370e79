// kvctl eeprom dump / program against kvctl's simulated camera.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;
    std::string output;  // stdout and stderr
};

// Runs the kvctl binary at KVCTL_PATH against the simulated QS-D1024-80-CL-8 with stderr merged
// into the pipe and collects all output; status is the exit code, or -1 when popen fails or the
// process did not exit normally.
Outcome kvctl(const std::string &args) {
    std::string cmd = std::string(KVCTL_PATH) + " --simulate QS-D1024-80-CL-8 " + args + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 512> buf;
    while (p != nullptr && fgets(buf.data(), buf.size(), p) != nullptr) out += buf.data();
    int status = p != nullptr ? pclose(p) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class KvctlEeprom : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
        char tmpl[] = "/tmp/kvctl-eeprom-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string read(const fs::path &p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces only the first occurrence; if the text is absent, the fatal assertion ends this
    // helper, not the calling test.
    void replaceIn(const fs::path &p, const std::string &from, const std::string &to) {
        std::string text = read(p);
        auto pos = text.find(from);
        ASSERT_NE(pos, std::string::npos) << from;
        text.replace(pos, from.size(), to);
        std::ofstream(p) << text;
    }
};

}  // namespace

TEST_F(KvctlEeprom, DumpThenProgramRefusingMismatchesUnlessForced) {
    fs::path file = dir / "settings.hex";
    Outcome dump = kvctl("eeprom dump " + file.string() + " --settings");
    ASSERT_EQ(dump.status, 0) << dump.output;
    EXPECT_NE(read(file).find("% EEPROMSize : 2048\n"), std::string::npos);

    Outcome same = kvctl("eeprom program " + file.string());
    EXPECT_EQ(same.status, 0) << same.output;
    EXPECT_NE(same.output.find("programmed"), std::string::npos) << same.output;

    // Another camera's serial: the checksum and the serial both disagree.
    fs::path other = dir / "other.hex";
    fs::copy_file(file, other);
    std::string text = read(other);
    auto serialAt = text.find("% Serial : ");
    auto serialLine = text.substr(serialAt, text.find('\n', serialAt) - serialAt);
    // The first 16 characters keep "% Serial : " and the first field, e.g. "% Serial : 0010 ", and
    // the second field becomes 00004711, which kvctl reports as serial 4711.
    replaceIn(other, serialLine, serialLine.substr(0, 16) + "00004711");
    Outcome refused = kvctl("eeprom program " + other.string());
    // Without --force, both mismatches are reported in one run, nothing is programmed and the exit
    // status is 1.
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("refused: the checksum does not match"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("refused: the file is for serial 4711"), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find("programmed"), std::string::npos) << refused.output;

    Outcome forced = kvctl("eeprom program " + other.string() + " --force");
    EXPECT_EQ(forced.status, 0) << forced.output;
    EXPECT_NE(forced.output.find("warning: the file is for serial 4711"), std::string::npos) << forced.output;

    // Right serial, changed data: only the checksum disagrees.
    fs::path changed = dir / "changed.hex";
    fs::copy_file(file, changed);
    std::string t = read(changed);
    // Skipping "\n040: " (6 characters) lands on the first byte at address 040; XOR with 0xFF
    // flips every bit, so the byte always changes, e.g. 3C becomes C3.
    auto entry = t.find("\n040: ") + 6;
    unsigned v = std::stoul(t.substr(entry, 2), nullptr, 16);
    char flipped[3];
    std::snprintf(flipped, sizeof flipped, "%02X", v ^ 0xFFu);
    t.replace(entry, 2, flipped);
    std::ofstream(changed) << t;
    Outcome bad = kvctl("eeprom program " + changed.string());
    EXPECT_EQ(bad.status, 1) << bad.output;
    EXPECT_NE(bad.output.find("checksum does not match"), std::string::npos) << bad.output;
}

TEST_F(KvctlEeprom, UnusableFilesAndBadCommandLines) {
    fs::path broken = dir / "broken.hex";
    std::ofstream(broken) << "% EEPROMSize : 2048\n\n000: 00 01\n";
    // A LUT file is curve values, never an EEPROM image, even with --force.
    fs::path lut = dir / "curve.hex";
    {
        std::ofstream out(lut);
        out << "% Serial : 0010 00001000\n% Type : LUT 1/2048\n\n";
        char line[8];
        // 128 lines of 16 bytes cover the 2048 addresses; the last address 0x7f0 fits the 3-digit
        // field, and line[8] holds "7f0: " plus its terminator.
        for (unsigned a = 0; a < 2048; a += 16) {
            std::snprintf(line, sizeof line, "%03x: ", a);
            out << line;
            for (int i = 0; i < 16; ++i) out << "7F ";
            out << '\n';
        }
    }
    // Usage errors exit with 2 and file problems with 1; each case also looks for a phrase in the
    // merged output.
    struct Case {
        std::string args;
        int status;
        const char *says;
    } cases[] = {
        {"eeprom program " + broken.string(), 1, "bad EOL"},
        {"eeprom program " + lut.string() + " --force", 1, "LUT file"},
        {"eeprom program " + (dir / "missing.hex").string(), 1, "cannot read"},
        {"eeprom dump", 2, "eeprom dump needs FILE"},
        {"eeprom dump a.hex --bogus", 2, "eeprom dump needs FILE"},
        {"eeprom program", 2, "eeprom program needs FILE"},
        {"eeprom dump " + (dir / "no" / "such" / "x.hex").string(), 1, "cannot write"},
    };
    for (const auto &c : cases) {
        Outcome r = kvctl(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
}
