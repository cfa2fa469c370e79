// DAC, VurIza, VurIza2, skim and bit modes against the simulated camera
// (type 10: 8-bit with a LUT; type 4: 10-bit without).
#include "eeprom1024_image.h"
#include "sim1024_fixture.h"
#include "pty_pair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// One register operation seen on the wire.
struct Op {
    // 'R' for a register read and 'W' for a write, as decode produces them.
    char kind;  // 'R' read, 'W' write
    int reg;
    int value;  // written value; -1 for a read
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of operations.
    bool operator==(const Op &) const = default;
};

// gtest calls this to print an Op in failure messages: a write {'W', 6, 0x24} prints as W6=0x24,
// and a read prints as R6.
void PrintTo(const Op &op, std::ostream *os) {
    *os << op.kind << op.reg;
    if (op.kind == 'W') *os << "=0x" << std::hex << op.value << std::dec;
}

// Decodes host bytes into register reads and writes.
std::vector<Op> decode(const std::vector<uint8_t> &bytes) {
    std::vector<Op> ops;
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t b = bytes[i];
        // When the top two bits are 00, the byte is a read of the register in its low six bits.
        if ((b & 0xC0) == 0x00) {
            ops.push_back({'R', b & 0x3F, -1});
        } else if ((b & 0xC0) == 0x40 && i + 2 < bytes.size()) {
            // 01 starts a write, whose two following bytes carry the low and then the high nibble
            // in their low four bits. 0x48 0x8F 0xCF decodes as W8=0xFF. A write without both data
            // bytes is dropped, and bytes with the top bits 10 or 11 are skipped.
            ops.push_back({'W', b & 0x3F, (bytes[i + 1] & 0x0F) | (bytes[i + 2] & 0x0F) << 4});
            i += 2;
        }
    }
    return ops;
}

class Characteristics : public kvtest::Sim1024Test {
protected:
    // A 24-bit little-endian value across three registers: 1000 (0x0003E8) is 0xE8 at r, 0x03 at
    // r+1 and 0 at r+2.
    int reg24(int r) { return camera().reg(r) | camera().reg(r + 1) << 8 | camera().reg(r + 2) << 16; }
    void setReg24(int r, int v) {
        for (int i = 0; i < 3; ++i) camera().setReg(r + i, static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<Op> ops() { return decode(camera().hostBytes()); }
    std::string wire() {
        auto b = camera().hostBytes();
        return kvtest::hex({b.begin(), b.end()});
    }
    // Reopens the camera so that a fresh handle starts from register values set directly on the
    // camera. The fixture's handle is updated to match.
    void reopen() {
        ASSERT_EQ(0, sim->close());
        ASSERT_EQ(0, kvOpenCamera(sim->port().c_str(), &sim->handle));
        handle = sim->handle;
    }
};

TEST_F(Characteristics, DacWordOnTheWire) {
    camera().clearWireLog();
    ASSERT_EQ(0, kvSetDAC(handle, 4, 0xFFFF));
    // Code 0x3FF (0xFFFF >> 6): register 8 takes the low byte 0xFF. Register 9 takes 0x33, which
    // is the top bits 0x3, plus channel 4 shifted left by 2 (0x10), plus 0x20.
    const std::vector<uint8_t> expected{0x48, 0x8F, 0xCF, 0x49, 0x83, 0xC3};
    EXPECT_EQ(expected, camera().hostBytes()) << wire();
    EXPECT_EQ(0x3FF, camera().dac(4));

    struct Case {
        unsigned channel, value;
        int code;
    } cases[] = {{0, 0x8040, 0x201}, {7, 0x007F, 0x001}, {3, 0x5000, 0x140}};
    for (const Case &c : cases) {
        ASSERT_EQ(0, kvSetDAC(handle, c.channel, c.value)) << c.channel;
        EXPECT_EQ(c.code, camera().dac(static_cast<int>(c.channel))) << "channel " << c.channel;
    }
}

TEST_F(Characteristics, DacArgumentsOutOfRange) {
    camera().clearWireLog();
    // Channels go from 0 to 7 and words are 16 bits. Every refusal happens before any byte is
    // sent, as checked at the end.
    EXPECT_EQ(KV_ERR_EEPROM_ADDRESS, kvSetDAC(handle, 8, 0));
    EXPECT_EQ(KV_ERR_INVALID_VALUE, kvSetDAC(handle, 0, 0x10000));
    EXPECT_EQ(KV_ERR_EEPROM_ADDRESS, kvReadDACDefaults(handle, 8));
    EXPECT_EQ(KV_ERR_EEPROM_ADDRESS, kvReadDACDefaults(handle, -1));
    EXPECT_TRUE(camera().hostBytes().empty()) << wire();
}

TEST_F(Characteristics, DacWriteClearsVurIza2AroundIt) {
    camera().setReg(6, 0x24);  // VurIza2 on, bit mode code 4
    reopen();
    camera().clearWireLog();
    ASSERT_EQ(0, kvSetDAC(handle, 2, 0x4000));
    // Register 6 is read, written without bit 5 (0x04), then restored to 0x24 around the DAC word.
    // For channel 2 and code 0x100, register 9 is 0x01 | 0x08 | 0x20 = 0x29.
    const std::vector<Op> expected{{'R', 6, -1}, {'W', 6, 0x04}, {'W', 8, 0x00}, {'W', 9, 0x29}, {'W', 6, 0x24}};
    EXPECT_EQ(expected, ops()) << wire();
    EXPECT_EQ(0x100, camera().dac(2));

    // A refused DAC word still puts VurIza2 back on.
    // Replies: read 6 (1), clear bit 5 (3); then the write of register 8 is refused.
    camera().injectFault(kvsim::Fault::Nak, 1, 4);
    EXPECT_EQ(KV_ERR_NAK, kvSetDAC(handle, 2, 0x8000));
    // Register 6 is back at 0x24 after the NAK. Channel 2 keeps the 0x100 from the earlier
    // successful write.
    EXPECT_EQ(0x24, camera().reg(6));
    EXPECT_EQ(0x100, camera().dac(2));
}

TEST_F(Characteristics, DacDefaultsFromEeprom) {
    for (int ch = 0; ch < 8; ++ch)
        EXPECT_EQ(kvsim::kDefaultDacCodes[ch] << 6, kvReadDACDefaults(handle, ch)) << "channel " << ch;
    // Channel 4's word at 37/38, with the channel and marker bits above the code.
    camera().setEeprom(37, 0x9A);
    camera().setEeprom(38, 0x32);
    // 0x32 & 0x03 gives the top bits 2, so the code is 0x29A and the word is 0x29A << 6.
    EXPECT_EQ(0x29A << 6, kvReadVurIza(handle));
}

TEST_F(Characteristics, VurIza2FromCompression) {
    // Exposure is 1000 in registers 15 to 17; 50 % compression leaves 500 in registers 18 to 20.
    setReg24(15, 1000);
    // A mask write leaves mask bank 4 selected; the voltages sit behind bank 0.
    ASSERT_EQ(0, kvSetWindowMask(handle, 8, 100, 200));
    // Records mask bank 4 so the check below can show the voltage writes went only to bank 0.
    const int mask8 = camera().bankReg(4, 56), mask4 = camera().bankReg(4, 52);
    ASSERT_EQ(0, kvSetVurIza2(handle, 0x8000, 0x6000, 50.0f));
    EXPECT_EQ(500, reg24(18));
    EXPECT_EQ(0x20, camera().reg(6) & 0xA0) << "VurIza2 on, VurIza off";
    EXPECT_EQ(0, camera().reg(47));
    // Channel-4 DAC words: 0x8000 -> code 0x200, 0x6000 -> code 0x180.
    EXPECT_EQ(0x00, camera().bankReg(0, 56));
    // Code 0x200 is low byte 0x00 and high byte 0x02 | 0x10 | 0x20 = 0x32. Code 0x180 gives 0x80
    // and 0x31.
    EXPECT_EQ(0x32, camera().bankReg(0, 57));
    EXPECT_EQ(0x80, camera().bankReg(0, 52));
    EXPECT_EQ(0x31, camera().bankReg(0, 53));
    EXPECT_EQ(mask8, camera().bankReg(4, 56)) << "mask 8 untouched";
    EXPECT_EQ(mask4, camera().bankReg(4, 52)) << "mask 4 untouched";

    // The read selects bank 0 itself, after another mask access.
    ASSERT_EQ(0, kvSetWindowMask(handle, 4, 10, 20));
    int v1 = 0, v2 = 0;
    float c = -1;
    // Returns 1 while VurIza2 is on, and 0 with both characteristics off, as in
    // ReadVurIza2WithBlankExposure.
    EXPECT_EQ(1, kvReadVurIza2(handle, &v1, &v2, &c));
    EXPECT_EQ(0x8000, v1);
    EXPECT_EQ(0x6000, v2);
    EXPECT_FLOAT_EQ(50.0f, c);
}

TEST_F(Characteristics, VurIza2OutOfRangePulledIn) {
    setReg24(15, 1000);
    // Returns 1 when inputs are pulled in. 150 % becomes 100 % (time 0), 0x10000 becomes 0xFFC0
    // (code 0x3FF), and -1 becomes 0.
    EXPECT_EQ(1, kvSetVurIza2(handle, 0x10000, -1, 150.0f));
    EXPECT_EQ(0, reg24(18)) << "compression held at 100 %";
    int v1 = 0, v2 = 0;
    float c = -1;
    ASSERT_EQ(1, kvReadVurIza2(handle, &v1, &v2, &c));
    EXPECT_EQ(0xFFC0, v1);
    EXPECT_EQ(0, v2);
    // A negative compression is pulled up to 0 %, so the time equals the exposure of 1000.
    EXPECT_EQ(1, kvSetVurIza2(handle, 0x8000, 0x6000, -5.0f));
    EXPECT_EQ(1000, reg24(18));
}

TEST_F(Characteristics, VurIza2WithoutCompressionIsVurIza) {
    setReg24(15, 1234);
    camera().setReg(6, 0x20);
    reopen();
    // With 0 % compression only VurIza is switched on, with channel 4 at 0x4000 >> 6 = 0x100.
    ASSERT_EQ(0, kvSetVurIza2(handle, 0x4000, 0x6000, 0.0f));
    EXPECT_EQ(0x80, camera().reg(6) & 0xA0) << "VurIza on, VurIza2 off";
    EXPECT_EQ(0x100, camera().dac(4));
    EXPECT_EQ(1234, reg24(18)) << "VurIza2 time = exposure";
    // The context knows VurIza2 is off: a DAC write no longer touches register 6.
    camera().clearWireLog();
    ASSERT_EQ(0, kvSetDAC(handle, 1, 0));
    // Only the two DAC registers are written, and register 6 is neither read nor restored.
    EXPECT_EQ((std::vector<Op>{{'W', 8, 0}, {'W', 9, 0x24}}), ops()) << wire();
}

TEST_F(Characteristics, VurIza2ExFromSeconds) {
    // Leave mask bank 4 selected, as a mask write does.
    ASSERT_EQ(0, kvSetWindowMask(handle, 8, 100, 200));
    const int mask4 = camera().bankReg(4, 52), mask8 = camera().bankReg(4, 56);
    const double t = kvGetJiffy(handle);
    // 75 % of the time stays uncompressed: 3000.5 ticks, truncated to 3000.
    const float seconds = static_cast<float>(3000.5 * t / 0.75);
    EXPECT_EQ(0, kvSetVurIza2Ex(handle, 0x8000, 0x6000, seconds, 25.0f));
    EXPECT_EQ(3000, reg24(18));
    EXPECT_EQ(0x20, camera().reg(6) & 0xA0);
    EXPECT_EQ(0x32, camera().bankReg(0, 57)) << "voltage 1 behind bank 0";
    EXPECT_EQ(0x31, camera().bankReg(0, 53)) << "voltage 2 behind bank 0";
    EXPECT_EQ(mask4, camera().bankReg(4, 52)) << "mask 4 untouched";
    EXPECT_EQ(mask8, camera().bankReg(4, 56)) << "mask 8 untouched";
    // A compression over 100 % returns 1, as for the pulled-in values in
    // VurIza2OutOfRangePulledIn.
    EXPECT_EQ(1, kvSetVurIza2Ex(handle, 0x8000, 0x6000, seconds, 101.0f));
}

TEST_F(Characteristics, ReadVurIza2WithBlankExposure) {
    // Exposure 0 reports both characteristics off and a compression of 0, whatever is in registers
    // 18 to 20.
    setReg24(15, 0);
    setReg24(18, 100);
    int v1, v2;
    float c = -1;
    EXPECT_EQ(0, kvReadVurIza2(handle, &v1, &v2, &c)) << "both characteristics off";
    EXPECT_EQ(0.0f, c);
}

TEST_F(Characteristics, VurIzaOnAndOff) {
    struct Case {
        const char *what;
        int reg6, reg7, value;
        int reg6After, dac4;
    } cases[] = {
        {"on", 0x24, 0x00, 0x8000, 0x84, 0x200},
        {"on, VurIza2 switched off", 0x20, 0x00, 0x4000, 0x80, 0x100},
        {"off", 0xA4, 0x00, 0, 0x04, 0},
        {"off with skimming: skim level", 0x80, 0x20, 0, 0x00, 0x140},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        camera().setReg(6, static_cast<uint8_t>(c.reg6));
        camera().setReg(7, static_cast<uint8_t>(c.reg7));
        EXPECT_EQ(0, kvSetVurIza(handle, c.value));
        EXPECT_EQ(c.reg6After, camera().reg(6));
        EXPECT_EQ(c.dac4, camera().dac(4));
    }
}

TEST_F(Characteristics, Skim) {
    struct Case {
        const char *what;
        int reg6, mode;
        int dac4;  // -1: untouched
    } cases[] = {
        {"mode 1 sets the skim level", 0x00, 1, 0x140},
        {"mode 2 as well", 0x00, 2, 0x140},
        {"mode 0 clears it", 0x00, 0, 0},
        {"VurIza owns channel 4", 0x80, 1, -1},
        {"VurIza2 owns channel 4", 0x20, 2, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // 0x1540 >> 6 is 0x55, which stays in channel 4 whenever VurIza or VurIza2 is on.
        ASSERT_EQ(0, kvSetDAC(handle, 4, 0x1540));  // code 0x55
        camera().setReg(6, static_cast<uint8_t>(c.reg6));
        camera().setReg(7, 0x80);  // gain on
        EXPECT_EQ(0, kvSetSkim(handle, c.mode));
        // The mode goes into bits 5 and 6 of register 7, and the gain bit 0x80 is kept.
        EXPECT_EQ(0x80 | c.mode << 5, camera().reg(7));
        EXPECT_EQ(c.mode, kvReadSkim(handle));
        EXPECT_EQ(c.dac4 < 0 ? 0x55 : c.dac4, camera().dac(4));
    }
    camera().clearWireLog();
    // Modes outside 0 to 2 are refused with no bytes on the wire.
    EXPECT_EQ(KV_ERR_INVALID_VALUE, kvSetSkim(handle, 3));
    EXPECT_EQ(KV_ERR_INVALID_VALUE, kvSetSkim(handle, -1));
    EXPECT_TRUE(camera().hostBytes().empty()) << wire();
}

// Bit modes on an 8-bit (type 10) and a 10-bit (type 4) camera.
class BitModes : public Characteristics, public testing::WithParamInterface<int> {
protected:
    // Set in the constructor, which gtest runs before SetUp.
    BitModes() { typeCode = static_cast<uint32_t>(GetParam()); }
    bool eightBit() const { return GetParam() == 10; }
};

TEST_P(BitModes, TablePerDepth) {
    struct Case {
        unsigned mode;
        // A negative entry marks a mode the depth refuses; register 6 then stays at 0xA3. For mode
        // 9 on 8 bits, 0xA3 | 4 gives 0xA7.
        int code8, code10;  // register 6 bits 2-3, or -860
    } cases[] = {{0, 0, 0}, {2, -860, 8}, {9, 4, -860}, {12, 8, 4}, {31, 12, 12}, {5, -860, -860}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        camera().setReg(6, 0xA3);
        const int code = eightBit() ? c.code8 : c.code10;
        if (code < 0) {
            EXPECT_EQ(KV_ERR_UNSUPPORTED, kvSetBitMode(handle, c.mode));
            EXPECT_EQ(0xA3, camera().reg(6));
            continue;
        }
        EXPECT_EQ(0, kvSetBitMode(handle, c.mode));
        EXPECT_EQ(0xA3 | code, camera().reg(6)) << "other bits kept";
        EXPECT_EQ(static_cast<int>(c.mode), kvReadBitMode(handle));
    }
}

TEST_P(BitModes, AdcResolutionAndLut) {
    camera().setReg(6, 0x00);
    EXPECT_EQ(0, kvSetADCResolution(handle, 8));
    EXPECT_EQ(8, kvReadADCResolution(handle));
    // Only the 10-bit camera accepts 10, which it stores as code 8 in bits 2 and 3.
    EXPECT_EQ(eightBit() ? KV_ERR_UNSUPPORTED : 0, kvSetADCResolution(handle, 10));
    if (!eightBit()) {
        EXPECT_EQ(8, camera().reg(6) & 0x0C);
        EXPECT_EQ(10, kvReadADCResolution(handle));
    }
    EXPECT_EQ(KV_ERR_INVALID_VALUE, kvSetADCResolution(handle, 12));

    EXPECT_EQ(0, kvSetLUT(handle, 1));
    // LUT 1 selects code 8 on 8 bits and 4 on 10 bits. LUT 255 gives 12, LUT 0 gives 0, and other
    // values are unknown.
    EXPECT_EQ(eightBit() ? 8 : 4, camera().reg(6) & 0x0C);
    EXPECT_EQ(12, kvReadADCResolution(handle)) << "other modes come back as they are";
    EXPECT_EQ(0, kvSetLUT(handle, 255));
    EXPECT_EQ(12, camera().reg(6) & 0x0C);
    EXPECT_EQ(0, kvSetLUT(handle, 0));
    EXPECT_EQ(0, camera().reg(6) & 0x0C);
    EXPECT_EQ(KV_ERR_UNKNOWN_CASE, kvSetLUT(handle, 2));
}

// Named EightBit and TenBit, so test names show the depth and not the type code.
INSTANTIATE_TEST_SUITE_P(Depths, BitModes, testing::Values(10, 4),
                         [](const testing::TestParamInfo<int> &i) { return i.param == 10 ? "EightBit" : "TenBit"; });

}  // namespace
