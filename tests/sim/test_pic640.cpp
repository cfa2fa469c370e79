// The 640-family microcontroller model, driven byte by byte through its Device
// interface.
#include "pic640.h"
#include "pty_pair.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

namespace {

using kvsim::Pic640;

// Collects every byte the PIC sends into one string, so a whole reply can be compared with its
// expected text.
class Collect : public kvsim::Output {
public:
    void send(std::span<const uint8_t> bytes) override { text.append(bytes.begin(), bytes.end()); }
    std::string text;
};

// Failure messages show replies as hex because the carriage returns in them would not show as
// plain text.
std::string bytesOf(const std::string &s) { return kvtest::hex(std::vector<unsigned char>(s.begin(), s.end())); }

// Sends one line and returns everything the PIC answered.
std::string exchange(Pic640 &pic, const std::string &line) {
    // A fresh Collect on each call, so the result holds only this line's reply and none from
    // earlier lines.
    Collect out;
    for (char c : line) pic.receive(static_cast<uint8_t>(c), out);
    // The carriage return ends the line; an empty line still gets "\r=>", as the last case below
    // shows.
    pic.receive('\r', out);
    return out.text;
}

struct ExchangeCase {
    const char *line;
    const char *reply;
};

TEST(Pic640, CommandsAnswerWithEchoValueStatusAndPrompt) {
    // One PIC serves every case, so state carries over: the P case writes 0x01F4, the next G reads
    // it back, and the lowercase g reads the same register.
    Pic640 pic(18);
    const ExchangeCase cases[] = {
        {"G 05C 0A", "G 05C 0A\r0x0000\r00/00\r=>"},
        {"P 05C 0A 01F4", "P 05C 0A 01F4\r00/00\r=>"},
        {"G 05C 0A", "G 05C 0A\r0x01F4\r00/00\r=>"},
        {"g 05c 0a", "g 05c 0a\r0x01F4\r00/00\r=>"},
        {"S 01 12", "S 01 12\r00/00\r=>"},
        {"W 02 AB34", "W 02 AB34\r00/00\r=>"},
        {"E 02", "E 02\r0xAB34\r00/00\r=>"},
        {"V", "V\r1.30\r00/00\r=>"},
        {"G 05D 0A", "G 05D 0A\r01/00\r=>"},   // no such bus device
        {"G 05C 80", "G 05C 80\r01/00\r=>"},   // beyond the sensor registers
        {"S 04 00", "S 04 00\r01/00\r=>"},     // only four settings registers
        {"W 80 0000", "W 80 0000\r01/00\r=>"}, // beyond the EEPROM
        {"X", "X\r01/00\r=>"},
        {"", "\r=>"},
    };
    for (const auto &c : cases) {
        std::string got = exchange(pic, c.line);
        EXPECT_EQ(got, c.reply) << "line \"" << c.line << "\": expected " << bytesOf(c.reply) << ", got "
                                << bytesOf(got);
    }
    // The table's writes show in the PIC's state: S 01 12 set settings register 1 to 0x12, W 02
    // AB34 set EEPROM word 2, P set sensor register 0x0A.
    EXPECT_EQ(pic.settingsRegister(1), 0x12);
    EXPECT_EQ(pic.eepromWord(2), 0xAB34);
    EXPECT_EQ(pic.sensorRegister(0x0A), 0x01F4);
    // Only the empty line counts as empty; the other 13 lines, refused ones included, go into the
    // log, and entry 3 is the lowercase line as typed.
    EXPECT_EQ(pic.emptyLines(), 1);
    EXPECT_EQ(pic.commandLog().size(), std::size(cases) - 1);
    EXPECT_EQ(pic.commandLog()[3], "g 05c 0a");
}

TEST(Pic640, EepromHoldsSizeCodeAndValidHeader) {
    for (uint32_t type : {18u, 19u, 50u, 51u, 55u, 56u}) {
        Pic640 pic(type, 1234);
        auto bytes = pic.eepromBytes();
        // Byte 0 is the size code, 3 for each type listed.
        EXPECT_EQ(bytes[0], 3) << "type " << type;
        const uint8_t *h = bytes.data() + Pic640::kHeaderByte;
        // The check value is crc32, seeded with this constant, over header bytes 0 to 29, shifted
        // right by 5 and kept to 16 bits, stored little-endian in bytes 30 and 31.
        uLong crc = crc32(0x0A260872, h, 30);
        unsigned check = h[30] | h[31] << 8;
        EXPECT_EQ(check, (crc >> 5) & 0xFFFF) << "type " << type;
        // Header fields are little-endian: type in bytes 24 and 25, serial in 26 to 29, width 640
        // in 2 and 3, height 480 in 4 and 5.
        EXPECT_EQ(unsigned(h[24] | h[25] << 8), type);
        EXPECT_EQ(unsigned(h[26] | h[27] << 8 | h[28] << 16 | h[29] << 24), 1234u);
        EXPECT_EQ(unsigned(h[2] | h[3] << 8), 640u);
        EXPECT_EQ(unsigned(h[4] | h[5] << 8), 480u);
    }
    EXPECT_THROW(Pic640(4), std::invalid_argument);
}

TEST(Pic640, ResetReportsLoadedRegistersAndRestoresSavedValues) {
    Pic640 pic(50);
    // EEPROM word 0x09 reloads sensor register 0x09, so the 7 set below is replaced by 0x0123 on
    // reset.
    pic.setEepromWord(0x09, 0x0123);
    pic.setEepromWord(58, 0x0042);  // word 58 holds register 0x3B
    // Word 0x40 reloads settings register 0, which then reads 0x20.
    pic.setEepromWord(0x40, 0x0020);
    pic.setSensorRegister(0x09, 7);
    std::string reply = exchange(pic, "R");
    // rfind with position 0 matches only at the start, so this checks that the reply begins with
    // the echo "R\r".
    EXPECT_EQ(reply.rfind("R\r", 0), 0u) << bytesOf(reply);
    EXPECT_NE(reply.find("\r09:0123\r"), std::string::npos) << reply;
    EXPECT_NE(reply.find("\r3B:0042\r"), std::string::npos) << reply;
    EXPECT_NE(reply.find("\rReset done\r00/00\r=>"), std::string::npos) << reply;
    EXPECT_EQ(pic.sensorRegister(0x09), 0x0123);
    EXPECT_EQ(pic.sensorRegister(0x3B), 0x0042);
    EXPECT_EQ(pic.settingsRegister(0), 0x20);
}

struct FaultCase {
    Pic640::Fault fault;
    const char *line;
    const char *reply;
};

TEST(Pic640, InjectedFaultsShapeTheNextAnswer) {
    const FaultCase cases[] = {
        {Pic640::Fault::WrongEcho, "P 05C 0A 0001", "? 05C 0A 0001\r00/00\r=>"},
        {Pic640::Fault::EchoCase, "G 05C 0A", "g 05c 0a\r0x0000\r00/00\r=>"},
        {Pic640::Fault::StatusFail, "P 05C 0A 0001", "P 05C 0A 0001\r01/00\r=>"},
        {Pic640::Fault::StatusFail, "E 02", "E 02\r0x0000\r01/00\r=>"},
        {Pic640::Fault::ValueNoPrefix, "E 00", "E 00\r0300\r00/00\r=>"},
        {Pic640::Fault::Silence, "G 05C 0A", ""},
        {Pic640::Fault::Garbage, "G 05C 0A", "\x7f#~@?\x01!\r=>"},
    };
    for (const auto &c : cases) {
        // A fresh PIC for each case, so no fault is left over from the previous case.
        Pic640 pic(18);
        pic.injectFault(c.fault);
        std::string got = exchange(pic, c.line);
        EXPECT_EQ(got, c.reply) << "line \"" << c.line << "\": expected " << bytesOf(c.reply) << ", got "
                                << bytesOf(got);
        // One command only: the next answer is sound again.
        EXPECT_EQ(exchange(pic, "V"), "V\r1.30\r00/00\r=>");
    }
    Pic640 pic(18);
    pic.injectFault(Pic640::Fault::StatusFail);
    exchange(pic, "P 05C 0A 0001");
    // The failed write is dropped, so the register keeps its initial 0.
    EXPECT_EQ(pic.sensorRegister(0x0A), 0) << "a failed write changed the register";
}

TEST(Pic640, AFaultMayWaitForItsCommand) {
    Pic640 pic(18);
    // With these arguments the fault hits only the third command; the failing write of 2 is
    // dropped, so the register ends at 1 from the second command.
    pic.injectFault(Pic640::Fault::StatusFail, 1, 2);
    EXPECT_EQ(exchange(pic, "V"), "V\r1.30\r00/00\r=>");
    EXPECT_EQ(exchange(pic, "P 05C 0A 0001"), "P 05C 0A 0001\r00/00\r=>");
    EXPECT_EQ(exchange(pic, "P 05C 0A 0002"), "P 05C 0A 0002\r01/00\r=>") << "the third command fails";
    EXPECT_EQ(exchange(pic, "V"), "V\r1.30\r00/00\r=>");
    EXPECT_EQ(pic.sensorRegister(0x0A), 1);
}

// A host that sends command lines without end: the log keeps the newest lines
// and stays bounded.
TEST(Pic640, CommandLogStaysBounded) {
    Pic640 pic(18);
    Collect out;
    const size_t lines = 3 * Pic640::kCommandLogLimit;
    for (size_t i = 0; i < lines; ++i) {
        std::string line = "G 05C " + std::to_string(i % 100);
        for (char c : line) pic.receive(static_cast<uint8_t>(c), out);
        pic.receive('\r', out);
        // Clearing the collected text keeps the output from growing over the many lines sent.
        out.text.clear();
    }
    std::vector<std::string> log = pic.commandLog();
    EXPECT_LE(log.size(), Pic640::kCommandLogLimit);
    // Trimming may drop lines in batches, so the log is only known to hold between half the limit
    // and the limit.
    EXPECT_GE(log.size(), Pic640::kCommandLogLimit / 2);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "G 05C " + std::to_string((lines - 1) % 100)) << "the newest line is kept";
}

}  // namespace
