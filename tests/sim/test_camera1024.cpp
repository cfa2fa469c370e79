// The simulated 1024-family camera on its own, byte by byte: reply rules,
// EEPROM behind registers 0..4, reset, bank mode, LUT memory, DAC, mask banks,
// faults and the wire log.
#include "camera1024.h"
#include "eeprom1024_image.h"
#include "pty_pair.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using kvsim::Camera1024;
using kvsim::Fault;
using Bytes = std::vector<unsigned char>;

// Collects every byte the camera sends, in order, so a test can compare the whole reply sequence.
class Capture : public kvsim::Output {
public:
    void send(std::span<const uint8_t> bytes) override { got.insert(got.end(), bytes.begin(), bytes.end()); }
    Bytes got;
};

// Feeds host bytes to a camera and collects the replies.
class Host {
public:
    explicit Host(Camera1024 &cam) : cam_(cam) {}
    // Bytes are fed one at a time, exactly as they would arrive on the wire. The result holds the
    // replies to the whole sequence in order.
    Bytes send(const Bytes &bytes) {
        Capture out;
        for (auto b : bytes) cam_.receive(b, out);
        return out.got;
    }
    // A read is one byte with the register number in the low 6 bits and both top bits clear.
    // Exactly one reply is expected; 0 is returned when none comes, so the test can go on after
    // the failed expectation.
    uint8_t read(int reg) {
        Bytes r = send({static_cast<unsigned char>(reg & 0x3F)});
        EXPECT_EQ(r.size(), 1u);
        return r.empty() ? 0 : r[0];
    }
    // A write is three bytes: 0x40 | register, 0x80 | low nibble, 0xC0 | high nibble. For example,
    // write(12, 0xA3) sends 0x4C 0x83 0xCA.
    Bytes write(int reg, int v) {
        return send({static_cast<unsigned char>(0x40 | reg), static_cast<unsigned char>(0x80 | (v & 0xF)),
                     static_cast<unsigned char>(0xC0 | ((v >> 4) & 0xF))});
    }
    // Register 1 takes the low address byte, and register 2 takes address bits 8-10 together with
    // the command bits. Register 3 is written last, once address and command are in place. The
    // tests use 0x10 to read, 0x08 to write, 6 to enable writes and 0 to disable them.
    void eepromCommand(unsigned addr, int cmd) {
        write(1, static_cast<int>(addr & 0xFF));
        write(2, static_cast<int>((addr >> 8) & 7) | cmd);
        write(3, 0);
    }
    uint8_t eepromRead(unsigned addr) {
        eepromCommand(addr, 0x10);
        return read(0);
    }
    // The data byte must be in register 0 before the write command is issued.
    void eepromWrite(unsigned addr, int v) {
        write(0, v);
        eepromCommand(addr, 0x08);
    }
    // Polls register 4 up to 500 times, 1 ms apart, and gives up quietly after about half a
    // second. Callers check the bit again afterwards.
    void waitStatusClear(int mask) {
        for (int i = 0; i < 500 && (read(4) & mask) != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    Camera1024 &cam_;
};

// Short busy times keep the tests that wait on the EEPROM or on a reset fast.
kvsim::Camera1024Options quick() {
    kvsim::Camera1024Options o;
    o.eepromBusyTime = std::chrono::milliseconds(2);
    o.resetBusyTime = std::chrono::milliseconds(5);
    return o;
}

// Every byte is answered with 0x06. The register changes only when the high nibble arrives, never
// after the low nibble alone.
TEST(Camera1024Wire, EveryByteGetsOneReplyAndAWriteTakesEffectOnTheHighNibble) {
    Camera1024 cam(10);
    Host host(cam);
    EXPECT_EQ(kvtest::hex(host.send({0x4C, 0x83})), "0x06 0x06");
    EXPECT_EQ(cam.reg(12), 0x00) << "nothing applied before the high nibble";
    EXPECT_EQ(kvtest::hex(host.send({0xCA})), "0x06");
    EXPECT_EQ(cam.reg(12), 0xA3);
    EXPECT_EQ(host.read(12), 0xA3);
}

struct BadSequence {
    const char *what;
    Bytes bytes;
    Bytes replies;
    uint8_t linkStatus;
};

// Each violation is answered with 0x18. Link status register 5 gets bit 0x01 for a byte out of
// sequence and bit 0x02 for a register that does not exist.
TEST(Camera1024Wire, ProtocolViolationsAnswer0x18AndSetTheLinkStatus) {
    const BadSequence cases[] = {
        {"low nibble without a start", {0x83}, {0x18}, 0x01},
        {"high nibble without a low nibble", {0x4C, 0xCA}, {0x06, 0x18}, 0x01},
        {"nibble byte with bits 4-5 set", {0x4C, 0x93}, {0x06, 0x18}, 0x01},
        {"write to a register that does not exist", {0x68}, {0x18}, 0x02},
        {"read of a register that does not exist", {0x22}, {0x18}, 0x02},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Camera1024 cam(10);
        Host host(cam);
        EXPECT_EQ(kvtest::hex(host.send(c.bytes)), kvtest::hex(c.replies));
        EXPECT_EQ(cam.reg(5), c.linkStatus);
        EXPECT_EQ(cam.reg(12), 0x00) << "nothing was written";
        // Writing a status bit back as 1 clears it.
        EXPECT_EQ(kvtest::hex(host.write(5, c.linkStatus)), "0x06 0x06 0x06");
        EXPECT_EQ(cam.reg(5), 0);
    }
}

// With register 5 at 0, each read byte slipped into the write is answered 0x00, and the write
// still completes on its high nibble.
TEST(Camera1024Wire, AReadInTheMiddleOfAWriteIsAnsweredAndTheWriteGoesOn) {
    Camera1024 cam(10);
    Host host(cam);
    cam.setReg(5, 0x00);
    EXPECT_EQ(kvtest::hex(host.send({0x4C, 0x05, 0x83, 0x05, 0xCA})), "0x06 0x00 0x06 0x00 0x06");
    EXPECT_EQ(cam.reg(12), 0xA3);
    // A new start byte, on the other hand, replaces the write in progress.
    EXPECT_EQ(kvtest::hex(host.send({0x4C, 0x81, 0x4D, 0xC2})), "0x06 0x06 0x06 0x18");
    EXPECT_EQ(cam.reg(12), 0xA3);
    // Register r from 12 upward has its saved value at EEPROM byte 53 + r - 12, so register 13
    // starts equal to byte 54.
    EXPECT_EQ(cam.reg(13), cam.eeprom(54)) << "register 13 untouched";
}

// The 100 ms busy time leaves room for a second write while the first one is still busy. Without
// the enable latch a write is ignored, and while busy bit 0x02 is set a further write is lost.
// eepromWrites therefore counts only the two writes that took effect.
TEST(Camera1024Eeprom, WritesNeedTheLatchAndSetTheBusyBitForAWhile) {
    auto options = quick();
    options.eepromBusyTime = std::chrono::milliseconds(100);  // long enough to write into it
    Camera1024 cam(10, options);
    Host host(cam);
    const uint8_t before = cam.eeprom(300);
    host.eepromWrite(300, before ^ 0x5A);
    EXPECT_EQ(cam.eeprom(300), before) << "written without the enable latch";

    host.eepromCommand(0, 6);  // enable
    EXPECT_TRUE(cam.eepromWriteEnabled());
    host.eepromWrite(300, 0x5A);
    EXPECT_EQ(cam.eeprom(300), 0x5A);
    EXPECT_EQ(host.read(4) & 0x02, 0x02) << "busy right after the write";
    host.eepromWrite(301, 0x11);
    EXPECT_EQ(cam.eeprom(301), cam.eepromImage()[301]);
    EXPECT_NE(cam.eeprom(301), 0x11) << "a write while busy is lost";
    host.waitStatusClear(0x02);
    EXPECT_EQ(host.read(4) & 0x02, 0);
    host.eepromWrite(301, 0x11);
    EXPECT_EQ(cam.eeprom(301), 0x11);
    EXPECT_EQ(cam.eepromWrites(), 2);
    EXPECT_EQ(host.eepromRead(301), 0x11);

    host.waitStatusClear(0x02);
    host.eepromCommand(0, 0);  // disable
    EXPECT_FALSE(cam.eepromWriteEnabled());
    // A stuck busy bit stays set in register 4 without any write having been made.
    cam.setEepromStuckBusy(true);
    EXPECT_EQ(host.read(4) & 0x02, 0x02);
}

// Writing 1 to register 14 turns on bank mode. EEPROM reads and writes then reach the second
// memory instead of the EEPROM. The factory ADC offsets sit both in the second memory and at
// EEPROM 1776 to 1779.
TEST(Camera1024Eeprom, BankModeReachesTheSecondMemory) {
    Camera1024 cam(4, quick());  // no LUT: ADC offsets at 3..6
    Host host(cam);
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(cam.secondMemory(3 + i), kvsim::kFactoryAdcOffsets[i]);
        EXPECT_EQ(cam.eeprom(1776 + i), kvsim::kFactoryAdcOffsets[i]);
    }
    cam.setSecondMemory(3, 0x77);
    EXPECT_EQ(host.eepromRead(3), cam.eeprom(3));
    host.write(14, 1);
    EXPECT_EQ(host.eepromRead(3), 0x77);
    host.eepromCommand(0, 6);
    host.eepromWrite(4, 0x66);
    EXPECT_EQ(cam.secondMemory(4), 0x66);
    EXPECT_NE(cam.eeprom(4), 0x66);
}

// The image is 2048 bytes and ends in a 32-byte header. Within it, bytes 24-25 hold the type,
// 26-29 the serial and 30-31 the check value, all little-endian. The first 512 bytes are repeated
// at 512. The legacy layout puts width 1023 at bytes 0-1 and the type at 29-30.
TEST(Camera1024Image, HeaderAndFactoryCopyAreInPlace) {
    Camera1024 cam(27, {.serial = 77});
    auto e = cam.eepromImage();
    EXPECT_EQ(e[0], 6) << "size code for 2048 bytes";
    const uint8_t *h = &e[2048 - 32];
    EXPECT_EQ(h[24] | h[25] << 8, 27);
    EXPECT_EQ(h[26] | h[27] << 8 | h[28] << 16 | h[29] << 24, 77);
    EXPECT_EQ(h[30] | h[31] << 8, kvsim::headerCheck(h));
    for (size_t i = 0; i < 512; ++i) ASSERT_EQ(e[512 + i], e[i]) << i;
    // The header variants that must not pass as current.
    for (auto v : {kvsim::HeaderVariant::Legacy, kvsim::HeaderVariant::BadCheckValue}) {
        auto hdr = kvsim::buildHeader(cam.headerValues(), v);
        EXPECT_NE(hdr[30] | hdr[31] << 8, kvsim::headerCheck(hdr.data()));
    }
    auto legacy = kvsim::buildHeader(cam.headerValues(), kvsim::HeaderVariant::Legacy);
    EXPECT_EQ(legacy[0] | legacy[1] << 8, 1023) << "legacy width is the last column";
    EXPECT_EQ(legacy[29] | legacy[30] << 8, 27);
}

// A reset, started by writing register 4, keeps bit 0x01 set while it runs. Afterwards the saved
// registers, the mask banks and the DAC are reloaded from the EEPROM, undoing the writes made just
// before.
TEST(Camera1024Reset, ReloadsSavedRegistersMaskBanksAndDacFromTheEeprom) {
    Camera1024 cam(10, quick());
    Host host(cam);
    host.write(32, 0x99);
    host.write(47, 3);
    host.write(50, 0x12);
    EXPECT_EQ(cam.bankReg(3, 50), 0x12);
    host.write(8, 0xFF);
    host.write(9, 0x33);
    EXPECT_EQ(cam.dac(4), 0x3FF);
    // 53 + 32 - 12 = 73 is the byte from which register 32 is reloaded.
    cam.setEeprom(53 + 32 - 12, 0x21);  // saved line pause

    host.write(4, 0);
    EXPECT_EQ(host.read(4) & 0x01, 0x01) << "reset in progress";
    host.waitStatusClear(0x01);
    EXPECT_EQ(host.read(4), 0);
    EXPECT_EQ(cam.reg(32), 0x21);
    EXPECT_EQ(cam.bankReg(3, 50), 0x00) << "mask bank reloaded from base 93";
    EXPECT_EQ(cam.bankReg(1, 50), 0xFF);
    EXPECT_EQ(cam.dac(4), 0) << "VurIza DAC back to its stored default";
    EXPECT_EQ(cam.resets(), 1);
}

// Bit 0 of register 6 opens the LUT. Registers 9 and 10 form the index, (0x02 << 8) | 0x34 =
// 0x234, and register 8 carries the data. While the LUT is open, an index byte with bit 5 set is
// not taken as a DAC word.
TEST(Camera1024Lut, LiveMemoryThroughRegisters8To10AndReloadInBankMode) {
    Camera1024 cam(10, quick());
    Host host(cam);
    ASSERT_EQ(cam.lutSize(), 1024u);
    host.write(6, 0x01);  // open the LUT memory
    host.write(9, 0x34);
    host.write(10, 0x02);
    host.write(8, 0xAB);
    EXPECT_EQ(cam.lut(0x234), 0xAB);
    EXPECT_EQ(host.read(8), 0xAB);
    EXPECT_EQ(cam.dacWrites(), 0) << "index bytes with bit 5 set are not DAC words while the LUT is open";
    host.write(6, 0x00);

    // Bank mode: register 6 bits 1-2 select the slot, a reset loads it.
    cam.setSecondMemory(1024 + 5, 0xEE);
    host.write(14, 1);
    host.write(6, 0x02);  // slot 1
    EXPECT_EQ(host.read(6), 0x02);
    host.write(4, 0xFF);
    host.write(14, 0);
    EXPECT_EQ(host.read(6), 0x00) << "bank-side register 6 is apart from the normal one";
    EXPECT_EQ(cam.lut(5), 0xEE);
    EXPECT_EQ(cam.lut(0x234), cam.secondMemory(1024 + 0x234));
}

// Register 47 selects one of banks 0 to 4, and registers 48 to 63 then reach that bank. With 5
// selected, even a read of register 63 is refused.
TEST(Camera1024Banks, Register47SelectsWhatRegisters48To63Reach) {
    Camera1024 cam(10);
    Host host(cam);
    for (int bank = 0; bank <= 4; ++bank) {
        host.write(47, bank);
        host.write(63, 0x10 + bank);
    }
    for (int bank = 0; bank <= 4; ++bank) {
        EXPECT_EQ(cam.bankReg(bank, 63), 0x10 + bank);
        host.write(47, bank);
        EXPECT_EQ(host.read(63), 0x10 + bank);
    }
    host.write(47, 5);
    EXPECT_EQ(kvtest::hex(host.send({0x3F})), "0x18") << "no sixth bank";
}

// The expected outcome when one byte of the write 0x4C 0x81 0xC2 is hit by a fault; a correct
// write would set register 12 to 0x21.
struct FaultReply {
    Fault fault;
    Bytes replies;  // for the write 0x4C 0x81 0xC2
    uint8_t reg12;
    uint8_t linkStatus;
};

// Counts 1 and 1 put the fault on the second byte, 0x81, and on that byte only. Any fault that
// drops the low nibble leaves 0xC2 out of sequence. The wire log still records all three
// exchanges, with no reply for Silent.
TEST(Camera1024Faults, ReplaceTheReplyAfterTheGivenCount) {
    const FaultReply cases[] = {
        // A lost byte leaves the high nibble out of sequence: 0x18 for it.
        {Fault::Silent, {0x06, 0x18}, 0x00, 0},
        {Fault::Nak, {0x06, 0x15, 0x18}, 0x00, 0},
        {Fault::Garbage, {0x06, 0x5A, 0x18}, 0x00, 0},
        {Fault::StatusSerial, {0x06, 0x18, 0x18}, 0x00, 1},
        {Fault::StatusRegister, {0x06, 0x18, 0x18}, 0x00, 2},
        // The byte is taken; only the reply is 0x18.
        {Fault::StatusClear, {0x06, 0x18, 0x06}, 0x21, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        Camera1024 cam(10);
        Host host(cam);
        cam.injectFault(c.fault, 1, 1);
        EXPECT_EQ(kvtest::hex(host.send({0x4C, 0x81, 0xC2})), kvtest::hex(c.replies));
        EXPECT_EQ(cam.reg(12), c.reg12);
        EXPECT_EQ(cam.reg(5) & 0x02, c.linkStatus & 0x02);
        EXPECT_EQ(cam.exchanges(), 3u);
        auto log = cam.wireLog();
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[1].host, 0x81);
        EXPECT_EQ(log[1].reply.has_value(), c.fault != Fault::Silent);
        // One fault only: the next write goes through.
        host.write(12, 0x42);
        EXPECT_EQ(cam.reg(12), 0x42);
    }
}

// A count of -1 keeps the fault on every byte until it is replaced by Fault::None.
TEST(Camera1024Faults, ForeverUntilCleared) {
    Camera1024 cam(10);
    Host host(cam);
    cam.injectFault(Fault::Nak, -1);
    EXPECT_EQ(kvtest::hex(host.send({0x0C, 0x0C, 0x0C})), "0x15 0x15 0x15");
    cam.injectFault(Fault::None);
    EXPECT_EQ(kvtest::hex(host.send({0x0C})), "0x00");
}

// Of the types tried here, only 60 constructs; the tests above also build cameras of types 10, 4
// and 27.
TEST(Camera1024Models, OnlyTheRegisterFamilyIsAccepted) {
    for (uint32_t type : {0u, 1u, 18u, 56u, 61u}) EXPECT_THROW(Camera1024 cam(type), std::invalid_argument) << type;
    EXPECT_NO_THROW(Camera1024 cam(60));
}

}  // namespace
