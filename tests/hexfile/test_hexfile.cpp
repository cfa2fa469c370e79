/*
 * Checks the hex-dump module end to end: the exact text the writer produces, parsing that text
 * back byte for byte, the error code and the single logged message for each kind of malformed
 * input, the CRC-based checksum, the address ranges a dump covers, and EEPROM size codes. The last
 * tests program and read images through MemoryEeprom, an EepromPort that keeps its bytes in a
 * vector and logs writes and write-enable switches. Writing and parsing go through string streams
 * via written and parseText, so no files are touched except the one missing path.
 */
#include "eeprom_transfer.h"
#include "hex_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sstream>

using namespace kvhex;

namespace {

// Formats bytes as "XX " pairs for failure messages. The 4-byte buffer holds two hex digits, a
// space and the terminator.
std::string hexBytes(std::span<const uint8_t> b) {
    std::string s;
    char buf[4];
    for (auto v : b) {
        std::snprintf(buf, sizeof buf, "%02X ", v);
        s += buf;
    }
    return s;
}

// A 2048-byte image dumped over the whole-EEPROM ranges, with varied bytes.
HexImage dumpedImage() {
    // Bytes follow a*7+3 so neighbouring bytes differ. Bytes outside the dump ranges are set to
    // 0xFF afterwards, and the checksum is computed last so it covers those final values.
    HexImage img;
    img.resize(2048);
    img.serial = 1500;
    img.typeCode = 4;
    for (uint32_t a = 0; a < img.size; ++a) img.data[a] = static_cast<uint8_t>(a * 7 + 3);
    // For 2048 bytes and firmware 0x20 the ranges are 0x000-0x3FF and 0x7E0-0x7FF, as the
    // DumpRanges test shows.
    auto ranges = dumpRanges(2048, 0x20, false);
    markRanges(img, ranges);
    for (uint32_t a = 0; a < img.size; ++a)
        if (img.flags[a] & kOutside) img.data[a] = 0xFF;  // never read: erased value
    updateChecksum(img);
    return img;
}

std::string written(const HexImage &img) {
    std::ostringstream out;
    // A fixed date string keeps the output comparable between runs.
    writeHex(out, img, "12/12/26");
    return out.str();
}

// Returns parseHex's code. Messages are collected only when a vector is given and are dropped
// otherwise.
int parseText(const std::string &text, HexImage &img, std::vector<std::string> *errors = nullptr) {
    std::istringstream in(text);
    return parseHex(in, img, [&](const std::string &e) {
        if (errors) errors->push_back(e);
    });
}

const char *kHeader = "# Korvelt EEPROM dump\n% Serial : 0004 00001500\n% EEPROMSize : 32\n\n";

}  // namespace

// Range 0x00-0x11 is marked. Bytes inside it that were never set print as FF, so resize leaves
// them at 0xFF, and bytes outside print as "--". The checksum is printed in lowercase hex without
// leading zeros ("abc"). The serial line carries a 4-digit type code and an 8-digit serial.
TEST(HexFile, WriterLayout) {
    HexImage img;
    img.resize(32);
    img.serial = 1500;
    img.typeCode = 4;
    img.data[0x10] = 0x12;
    img.data[0x11] = 0xAB;
    AddressRange r[] = {{0x00, 0x11}};
    markRanges(img, r);
    img.checksum = 0x0abc;
    EXPECT_EQ(written(img),
              "# Korvelt EEPROM dump\n"
              "% Date : 12/12/26\n"
              "% Serial : 0004 00001500\n"
              "% Checksum : abc\n"
              "% EEPROMSize : 32\n"
              "\n"
              "000: FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF \n"
              "010: 12 AB -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n");
    EXPECT_EQ(defaultFileName(4, 1500), "0004-00001500.hex");
}

TEST(HexFile, RoundTripIsByteForByte) {
    HexImage img = dumpedImage();
    std::string text = written(img);
    HexImage back;
    ASSERT_EQ(parseText(text, back), 0);
    EXPECT_EQ(back.size, img.size);
    EXPECT_EQ(back.serial, img.serial);
    EXPECT_EQ(back.typeCode, img.typeCode);
    EXPECT_EQ(back.checksum, img.checksum);
    // A file without a Type line parses as a plain EEPROM image, not a LUT.
    EXPECT_FALSE(back.lut);
    for (uint32_t a = 0; a < img.size; ++a) {
        ASSERT_EQ(back.data[a], img.data[a]) << "address " << std::hex << a;
        bool inside = !(img.flags[a] & kOutside);
        // Given bytes are to be written; "--" bytes never.
        ASSERT_EQ((back.flags[a] & kToWrite) != 0, inside) << "address " << std::hex << a;
    }
    EXPECT_TRUE(verify(back));
    // Rewriting the parsed image reproduces the file.
    for (uint32_t a = 0; a < back.size; ++a)
        if (!(back.flags[a] & kToWrite)) back.flags[a] |= kOutside;
    EXPECT_EQ(written(back), text);
}

// For a LUT the Type line carries the size (1/256) in place of the EEPROMSize line. The data is
// the reversed ramp 255..0.
TEST(HexFile, LutTypeHeaderCarriesTheSize) {
    HexImage img;
    img.resize(256);
    img.lut = true;
    for (uint32_t a = 0; a < 256; ++a) img.data[a] = static_cast<uint8_t>(255 - a);
    updateChecksum(img);
    std::string text = written(img);
    EXPECT_NE(text.find("% Type : LUT 1/256\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("EEPROMSize"), std::string::npos) << text;
    HexImage back;
    ASSERT_EQ(parseText(text, back), 0);
    EXPECT_TRUE(back.lut);
    EXPECT_EQ(back.data, img.data) << hexBytes(back.data);
}

// Each case checks both the return code and that exactly the listed message was logged. Some cases
// log nothing at all: a file without data lines, a file without a size, and a size of 0, which
// counts as no size. 0x20 equals the size of 32, so it is the first address past the end. A line
// at 0x18 with 16 entries would reach 0x27. "100" does not fit in a byte. The long data line is 4
// + 29 + 48 = 81 characters and the long header line is 24 + 60 = 84.
TEST(HexFile, ParserErrors) {
    const std::string good = "000: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n";
    struct Case {
        const char *what;
        std::string text;
        int code;
        std::string message;  // empty: nothing logged
    } cases[] = {
        {"no data line", "# Korvelt EEPROM dump\n% EEPROMSize : 32\n\n", kErrNoData, ""},
        {"no size", "% Serial : 0004 00001500\n\n" + good, kErrNoSize, ""},
        {"size zero", "% EEPROMSize : 0\n" + good, kErrNoSize, ""},
        {"no colon", std::string(kHeader) + "000 00 01\n", kErrBadLine, "Illegal line format, no ':' found"},
        {"bad address", std::string(kHeader) + "zz: 00\n", kErrBadLine,
         "could not parse address from line:\nzz: 00"},
        {"address past end", std::string(kHeader) + "020: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n",
         kErrBadAddress, "illegal address: 020"},
        {"line runs past end", std::string(kHeader) + "018: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n",
         kErrBadAddress, "illegal address: 018"},
        {"15 entries", std::string(kHeader) + good + "010: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E \n",
         kErrBadEntry, "bad EOL"},
        {"illegal value", std::string(kHeader) + good + "010: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E QQ \n",
         kErrBadEntry, "HexParse: illegal value in line 2"},
        {"value above a byte", std::string(kHeader) + "000: 100 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n",
         kErrBadEntry, "HexParse: illegal value in line 1"},
        // Cutting this line at 79 characters would read its last value 40 as 4.
        {"line longer than 79 characters", std::string(kHeader) + "000:" + std::string(29, ' ') +
         "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 40 \n",
         kErrBadLine, "line 5 is longer than 79 characters"},
        {"file without line ends", std::string(kHeader) + std::string(100000, '0'), kErrBadLine,
         "line 5 is longer than 79 characters"},
        {"header line longer than 79 characters", "% Serial : 0004 00001500" + std::string(60, ' ') + "\n",
         kErrBadLine, "line 1 is longer than 79 characters"},
        // Header numbers beyond their fields are refused, not wrapped.
        {"size beyond 32 bits", "% EEPROMSize : 4294969344\n\n" + good, kErrNoSize,
         "illegal size: % EEPROMSize : 4294969344"},
        {"size beyond the largest image", "% EEPROMSize : 2000000\n\n" + good, kErrNoSize,
         "illegal size: % EEPROMSize : 2000000"},
        {"negative size", "% EEPROMSize : -32\n\n" + good, kErrNoSize, "illegal size: % EEPROMSize : -32"},
        {"LUT size beyond 32 bits", "% Type : LUT 1/4294967552\n\n" + good, kErrNoSize,
         "illegal size: % Type : LUT 1/4294967552"},
        {"type code beyond 16 bits", "% Serial : 70000 4294968296\n% EEPROMSize : 32\n\n" + good, kErrBadLine,
         "illegal serial line: % Serial : 70000 4294968296"},
        {"serial beyond 32 bits", "% Serial : 0004 4294968296\n% EEPROMSize : 32\n\n" + good, kErrBadLine,
         "illegal serial line: % Serial : 0004 4294968296"},
        {"checksum beyond 32 bits", "% Checksum : 1ffffffff\n% EEPROMSize : 32\n\n" + good, kErrBadLine,
         "illegal checksum line: % Checksum : 1ffffffff"},
    };
    // Worked sizes: 4294969344 is 2^32 + 2048, 4294967552 is 2^32 + 256 and 4294968296 is 2^32 +
    // 1000, so each would wrap to a plausible value if truncated. 70000 exceeds 16 bits, and
    // 1ffffffff needs 33 bits.
    for (const auto &c : cases) {
        HexImage img;
        std::vector<std::string> errors;
        EXPECT_EQ(parseText(c.text, img, &errors), c.code) << c.what;
        if (c.message.empty())
            EXPECT_TRUE(errors.empty()) << c.what << ": " << (errors.empty() ? "" : errors[0]);
        else
            EXPECT_EQ(errors, std::vector<std::string>{c.message}) << c.what;
    }
    HexImage img;
    // An unopenable path returns kErrOpen rather than a parse code.
    EXPECT_EQ(loadHexFile("/nonexistent/dir/file.hex", img), kErrOpen);
}

// Blank lines without end (a pipe, a device) end the parse instead of running on.
TEST(HexFile, EndlessBlankLinesAreRefused) {
    // A stream of 200000 newlines stops with kErrBadLine and one "too many lines" message.
    HexImage img;
    std::vector<std::string> errors;
    EXPECT_EQ(parseText(std::string(200000, '\n'), img, &errors), kErrBadLine);
    EXPECT_EQ(errors, std::vector<std::string>{"too many lines"});
}

// 0x800 is 2048, equal to the size, so it is the first address that does not fit.
TEST(HexFile, AddressLimitIn2048ByteFile) {
    std::string text = "% Serial : 0004 00001500\n% EEPROMSize : 2048\n\n"
                       "800: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n";
    HexImage img;
    std::vector<std::string> errors;
    EXPECT_EQ(parseText(text, img, &errors), kErrBadAddress);
    EXPECT_EQ(errors, std::vector<std::string>{"illegal address: 800"});
}

// hexChecksum must equal zlib's crc32 with the serial as the initial CRC value, down to the
// extreme serial 0xFFFFFFFF.
TEST(HexFile, ChecksumIsZlibCrcSeededWithSerial) {
    std::vector<uint8_t> data(2048);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i ^ (i >> 3));
    for (uint32_t serial : {0u, 1u, 999u, 1500u, 0xFFFFFFFFu}) {
        uLong expect = crc32(serial, data.data(), static_cast<uInt>(data.size()));
        EXPECT_EQ(hexChecksum(serial, data), static_cast<uint32_t>(expect)) << "serial " << serial;
    }
}

// verify recomputes the checksum, so changing either the serial or a single data bit makes it
// fail.
TEST(HexFile, VerifyFailsForAnotherSerialOrChangedData) {
    HexImage img = dumpedImage();
    EXPECT_TRUE(verify(img));
    HexImage other = img;
    other.serial = 1501;
    EXPECT_FALSE(verify(other));
    HexImage changed = img;
    changed.data[5] ^= 1;
    EXPECT_FALSE(verify(changed));
}

// Ranges are inclusive first/last pairs. Settings dumps pick small ranges that depend on the
// firmware, a whole 512-byte dump covers 0..511, and size 0 gives no ranges.
TEST(DumpRanges, BySizeFirmwareAndCommand) {
    using R = std::vector<std::pair<unsigned, unsigned>>;
    struct Case {
        int size, firmware;
        bool settings;
        R ranges;
    } cases[] = {
        {2048, 0x20, false, {{0x000, 0x3FF}, {0x7E0, 0x7FF}}},
        {2048, 16, true, {{0x001, 0x002}, {0x015, 0x04A}, {0x05D, 0x0AC}}},
        {2048, 15, true, {{0x035, 0x04A}, {0x059, 0x0AC}}},
        {512, 0x20, false, {{0, 511}}},
        {512, 0x20, true, {{0x002, 0x020}, {0x056, 0x07F}}},
        {0, 0, false, {}},
    };
    for (const auto &c : cases) {
        R got;
        for (auto r : dumpRanges(c.size, c.firmware, c.settings)) got.emplace_back(r.first, r.last);
        EXPECT_EQ(got, c.ranges) << c.size << " fw " << c.firmware << " settings " << c.settings;
    }
}

// Codes 1..6 give 64 << (code - 1), so 6 gives 2048. Codes 130..134 give 256 << (code - 130), so
// 134 gives 4096. Every other code listed, including 0, 7, 135 and 255, gives -891.
TEST(EepromSize, Codes) {
    std::pair<int, int> cases[] = {{1, 64},     {2, 128},    {3, 256},     {130, 256},   {4, 512},
                                   {131, 512},  {5, 1024},   {132, 1024},  {6, 2048},    {133, 2048},
                                   {134, 4096}, {0, -891},   {7, -891},    {135, -891},  {255, -891}};
    for (auto [code, bytes] : cases) EXPECT_EQ(eepromSizeFromCode(code), bytes) << "code " << code;
}

namespace {
// An EEPROM in memory with a write log.
struct MemoryEeprom : EepromPort {
    // Reads and writes use at(), so an address past 63 throws. failAt = -1 matches no address,
    // because the small unsigned addresses cast to non-negative ints. At failAt, both reading and
    // writing return -1018.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(64, 0);
    std::vector<unsigned> written;
    std::vector<bool> enables;
    int failAt = -1;
    int readByte(unsigned a) override { return static_cast<int>(a) == failAt ? -1018 : bytes.at(a); }
    int writeByte(unsigned a, uint8_t v) override {
        if (static_cast<int>(a) == failAt) return -1018;
        written.push_back(a);
        bytes.at(a) = v;
        return 0;
    }
    // The comma operator records the switch and then returns 0.
    int writeEnable(bool on) override { return enables.push_back(on), 0; }
};

// The header gives only a size of 64, no serial. The parse result is checked here, so every caller
// starts from a parsed image.
HexImage parsed64(const std::string &lines) {
    HexImage img;
    int rc = parseText("% EEPROMSize : 64\n\n" + lines, img);
    EXPECT_EQ(rc, 0);
    return img;
}

const std::string k64 = "000: 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F \n"
                        "010: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"
                        "020: 20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F \n"
                        "030: 30 -- 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F \n";
}  // namespace

// programImage returns 64 while writing only the 47 given bytes. Progress is reported once per
// address, from 0 up to 63 * 99 / 64 = 97 in integer division. Write access is switched on once
// and off once, and no kToWrite flag remains after success.
TEST(Program, WritesGivenBytesOnlyAndSwitchesWriteAccess) {
    HexImage img = parsed64(k64);
    MemoryEeprom mem;
    std::vector<int> progress;
    EXPECT_EQ(programImage(img, mem, [&](int p) { return progress.push_back(p), 0; }), 64);
    EXPECT_EQ(mem.written.size(), 16u + 16u + 15u);
    for (unsigned a : mem.written) EXPECT_TRUE(a < 0x10 || a >= 0x20) << std::hex << a;
    EXPECT_EQ(mem.bytes[0x31], 0) << "a \"--\" byte was written";
    EXPECT_EQ(mem.bytes[0x32], 0x32);
    EXPECT_EQ(mem.enables, (std::vector<bool>{true, false}));
    ASSERT_EQ(progress.size(), 64u);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 63 * 99 / 64);
    for (uint32_t a = 0; a < 64; ++a) EXPECT_EQ(img.flags[a] & kToWrite, 0) << a;
}

// A write failure at 0x22 returns the port's error and still switches write access off. 0x21 is
// already unmarked while 0x22 stays marked, so flags are cleared per byte as it is written. A
// progress callback returning nonzero from 30 on cancels with -862 before all 47 writes.
TEST(Program, StopsAtFailureOrCancelAndLeavesTheRestMarked) {
    HexImage img = parsed64(k64);
    MemoryEeprom mem;
    mem.failAt = 0x22;
    EXPECT_EQ(programImage(img, mem), -1018);
    EXPECT_EQ(mem.enables, (std::vector<bool>{true, false})) << "write access left on after a failure";
    EXPECT_TRUE(img.flags[0x22] & kToWrite);
    EXPECT_FALSE(img.flags[0x21] & kToWrite);

    HexImage img2 = parsed64(k64);
    MemoryEeprom mem2;
    EXPECT_EQ(programImage(img2, mem2, [](int p) { return p >= 30 ? 1 : 0; }), -862);
    EXPECT_EQ(mem2.enables, (std::vector<bool>{true, false}));
    EXPECT_LT(mem2.written.size(), 47u);
}

// Ranges 2-5 and 60-63 give 8 bytes, and the return value is that count. 63 + 100 = 163. Unmarked
// byte 6 stays 0xFF and kOutside. A read failure inside a range returns the port's error, and a
// cancelling callback makes the call return -1.
TEST(ReadImage, ReadsMarkedRangesAndStops) {
    MemoryEeprom mem;
    for (unsigned a = 0; a < 64; ++a) mem.bytes[a] = static_cast<uint8_t>(a + 100);
    HexImage img;
    img.resize(64);
    AddressRange r[] = {{2, 5}, {60, 63}};
    markRanges(img, r);
    EXPECT_EQ(readImage(img, mem), 8);
    EXPECT_EQ(img.data[2], 102);
    EXPECT_EQ(img.data[63], 163);
    EXPECT_EQ(img.data[6], 0xFF);
    EXPECT_TRUE(img.flags[6] & kOutside);

    HexImage failing;
    failing.resize(64);
    markRanges(failing, r);
    mem.failAt = 4;
    EXPECT_EQ(readImage(failing, mem), -1018);

    HexImage cancelled;
    cancelled.resize(64);
    markRanges(cancelled, r);
    mem.failAt = -1;
    EXPECT_EQ(readImage(cancelled, mem, [](int p) { return p > 10 ? 1 : 0; }), -1);
}
