// LUT files: the header, the round trip, and files that do not fit the LUT.
#include "lut_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace kvhex;

namespace {

// The process id in the name keeps concurrent test runs from sharing a file.
std::string tempPath(const std::string &name) {
    return "/tmp/lut_file_" + std::to_string(getpid()) + "_" + name;
}

std::string readText(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The header holds only the comment, Date and Type lines, then a blank line. Entries follow (i *
// 37) >> 2, so entry 1 is 37 >> 2 = 9 and entry 2 is 74 >> 2 = 18 = 0x12.
TEST(LUTFile, WrittenWithTheTypeTagAloneAndReadBack) {
    std::vector<uint8_t> lut(1024);
    for (size_t i = 0; i < lut.size(); ++i) lut[i] = static_cast<uint8_t>((i * 37) >> 2);
    const std::string path = tempPath("a.hex");
    ASSERT_EQ(WriteLUTHexFile(path, lut.data(), lut.size()), 0);
    std::string text = readText(path);
    std::istringstream lines(text);
    std::string l1, l2, l3, l4, l5;
    std::getline(lines, l1);
    std::getline(lines, l2);
    std::getline(lines, l3);
    std::getline(lines, l4);
    std::getline(lines, l5);
    EXPECT_EQ(l1, "# Korvelt EEPROM dump");
    EXPECT_EQ(l2.substr(0, 9), "% Date : ");
    EXPECT_EQ(l3, "% Type : LUT 1/1024");
    EXPECT_EQ(l4, "");
    EXPECT_EQ(l5, "000: 00 09 12 1B 25 2E 37 40 4A 53 5C 65 6F 78 81 8A ");

    std::vector<uint8_t> back;
    ASSERT_EQ(ReadLUTHexFile(path, 1024, back), 0);
    EXPECT_EQ(back, lut);
    std::remove(path.c_str());
}

// The file gives only the first 16 of 32 entries. Entries it leaves out come back as 0xFF, and the
// read still succeeds.
TEST(LUTFile, BytesTheFileLeavesOutReadAsErased) {
    const std::string path = tempPath("b.hex");
    std::ofstream(path) << "% Type : LUT 1/32\n\n000: 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 \n";
    std::vector<uint8_t> back;
    ASSERT_EQ(ReadLUTHexFile(path, 32, back), 0);
    EXPECT_EQ(back[15], 0x10);
    EXPECT_EQ(back[16], 0xFF);
    EXPECT_EQ(back[31], 0xFF);
    std::remove(path.c_str());
}

// A 256-entry file is refused for a 1024-entry LUT with kErrLutSize, a line with two entries gives
// bad EOL, and a missing file gives kErrOpen. Its empty expected message matches any text, since
// find("") is 0. In every case the 0x5A-filled LUT must stay unchanged.
TEST(LUTFile, FilesThatDoNotFitAreRefusedAndTheLUTKept) {
    const std::string small = tempPath("small.hex"), broken = tempPath("broken.hex");
    std::vector<uint8_t> s256(256, 9);
    ASSERT_EQ(WriteLUTHexFile(small, s256.data(), s256.size()), 0);
    std::ofstream(broken) << "% Type : LUT 1/1024\n\n000: 01 02\n";
    struct Case {
        std::string path;
        int code;
        const char *message;
    } cases[] = {
        {small, kErrLutSize, "the LUT file holds 256 entries; the LUT has 1024"},
        {broken, kErrBadEntry, "bad EOL"},
        {tempPath("missing.hex"), kErrOpen, ""},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> lut(1024, 0x5A);
        std::string messages;
        int rc = ReadLUTHexFile(c.path, 1024, lut, [&](const std::string &t) { messages += t + "\n"; });
        EXPECT_EQ(rc, c.code) << c.path;
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
        EXPECT_EQ(lut, std::vector<uint8_t>(1024, 0x5A)) << "the LUT changed although the file was refused";
    }
    std::remove(small.c_str());
    std::remove(broken.c_str());
}

// The ending is matched case-insensitively and must be the final extension. A bare "hex" without a
// dot is not a hex name.
TEST(LUTFile, HexNamesByTheirEnding) {
    EXPECT_TRUE(isHexFileName("a.hex"));
    EXPECT_TRUE(isHexFileName("/x/A.HEX"));
    EXPECT_FALSE(isHexFileName("a.bin"));
    EXPECT_FALSE(isHexFileName("hex"));
    EXPECT_FALSE(isHexFileName("a.hex.bin"));
}

}  // namespace
