// Window of interest, address preload and window masks against the simulated
// camera (type 10: 1024 x 1024, address preload on at power-up).
#include "sim1024_fixture.h"
#include "pty_pair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kPreload = 0x20;  // register 13 bit 5

class Window : public kvtest::Sim1024Test {
protected:
    int pair(int r) { return camera().reg(r) | camera().reg(r + 1) << 8; }
    std::vector<int> cornerRegs() { return {pair(24), pair(26), pair(28), pair(30)}; }
    std::vector<unsigned char> wire() {
        auto b = camera().hostBytes();
        return {b.begin(), b.end()};
    }
    // Position of the first write to register r on the wire, or -1.
    static long firstWrite(const std::vector<unsigned char> &bytes, int r) {
        auto it = std::find(bytes.begin(), bytes.end(), 0x40 | r);
        return it == bytes.end() ? -1 : it - bytes.begin();
    }
    static long lastWrite(const std::vector<unsigned char> &bytes, int r) {
        auto it = std::find(bytes.rbegin(), bytes.rend(), 0x40 | r);
        return it == bytes.rend() ? -1 : bytes.rend() - it - 1;
    }
};

TEST_F(Window, SetWOICorrectsAndSwitchesPreload) {
    struct Case {
        const char *what;
        WOI in;
        bool preloadBefore;
        int result;
        std::vector<int> corners;  // x0, y0, x1, y1 as written
        bool preloadAfter;
    } cases[] = {
        {"full sensor", {0, 0, 1024, 1024}, true, 0, {0, 0, 1023, 1023}, true},
        {"columns 0..447 leave the centre", {0, 0, 448, 1024}, true, 3, {0, 0, 447, 1023}, false},
        {"columns 448..575 switch preload on", {448, 0, 128, 10}, false, 0, {448, 0, 575, 9}, true},
        {"width 6: flagged, aligned, outside the centre", {448, 0, 6, 1}, true, 3, {448, 0, 455, 0}, false},
        {"right edge widened", {0, 5, 601, 10}, false, 1, {0, 5, 603, 14}, true},
        {"beyond the sensor pulled in", {0, 0, 2000, 2000}, true, 1, {0, 0, 1023, 1023}, true},
        {"negative size swapped", {575, 9, -126, -8}, true, 1, {448, 0, 575, 9}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(0, kvSetFlag(handle, 13, 5, c.preloadBefore ? 1 : 0));
        EXPECT_EQ(c.result, kvSetWOI(handle, &c.in));
        EXPECT_EQ(c.corners, cornerRegs());
        EXPECT_EQ(c.preloadAfter, (camera().reg(13) & kPreload) != 0);
        WOI back{};
        ASSERT_EQ(0, kvReadWOI(handle, &back));
        EXPECT_EQ(c.corners[0], back.x);
        EXPECT_EQ(c.corners[1], back.y);
        EXPECT_EQ(c.corners[2] - c.corners[0] + 1, back.width);
        EXPECT_EQ(c.corners[3] - c.corners[1] + 1, back.height);
    }
}

// Preload goes off before a window outside the centre is written, and on only
// once a central window is in place: the camera never reads a non-central
// window with preload on.
TEST_F(Window, PreloadOrderAroundCornerWrites) {
    WOI left{0, 0, 448, 1024};
    camera().clearWireLog();
    ASSERT_EQ(3, kvSetWOI(handle, &left));
    auto bytes = wire();
    ASSERT_GE(firstWrite(bytes, 13), 0) << kvtest::hex(bytes);
    EXPECT_LT(firstWrite(bytes, 13), firstWrite(bytes, 24)) << kvtest::hex(bytes);

    WOI full{0, 0, 1024, 1024};
    camera().clearWireLog();
    ASSERT_EQ(0, kvSetWOI(handle, &full));
    bytes = wire();
    ASSERT_GE(lastWrite(bytes, 13), 0) << kvtest::hex(bytes);
    EXPECT_GT(lastWrite(bytes, 13), lastWrite(bytes, 31)) << kvtest::hex(bytes);

    // Already on: no second write of register 13.
    camera().clearWireLog();
    ASSERT_EQ(0, kvSetWOI(handle, &full));
    bytes = wire();
    EXPECT_EQ(-1, firstWrite(bytes, 13)) << kvtest::hex(bytes);
}

TEST_F(Window, SetROILeavesPreloadAlone) {
    camera().clearWireLog();
    EXPECT_EQ(3, kvSetROI(handle, 0, 0, 447, 100));
    EXPECT_EQ((std::vector<int>{0, 0, 447, 100}), cornerRegs());
    EXPECT_NE(0, camera().reg(13) & kPreload);
    auto bytes = wire();
    EXPECT_EQ(bytes.end(), std::find(bytes.begin(), bytes.end(), 13)) << "no read of register 13: " << kvtest::hex(bytes);
    EXPECT_EQ(-1, firstWrite(bytes, 13)) << kvtest::hex(bytes);

    EXPECT_EQ(1, kvSetROI(handle, 1023, 9, 2, 0));
    EXPECT_EQ((std::vector<int>{0, 0, 1023, 9}), cornerRegs());
}

TEST_F(Window, ReadsKeepTenBitsOfEachPair) {
    // Stray bits above bit 9 in every high byte.
    const int pairs[4] = {0xFC00 | 256, 0xF800 | 10, 0xFC00 | 767, 0xF000 | 209};
    for (int i = 0; i < 4; ++i) {
        camera().setReg(24 + 2 * i, static_cast<uint8_t>(pairs[i] & 0xFF));
        camera().setReg(25 + 2 * i, static_cast<uint8_t>(pairs[i] >> 8));
    }
    int x0, y0, x1, y1;
    ASSERT_EQ(0, kvReadROI(handle, &x0, &y0, &x1, &y1));
    EXPECT_EQ((std::vector<int>{256, 10, 767, 209}), (std::vector<int>{x0, y0, x1, y1}));
    WOI w{};
    ASSERT_EQ(0, kvReadWOI(handle, &w));
    EXPECT_EQ(256, w.x);
    EXPECT_EQ(10, w.y);
    EXPECT_EQ(512, w.width);
    EXPECT_EQ(200, w.height);
}

TEST(WindowWithoutHeader, SetRefusedWithoutSensorSize) {
    kvtest::Sim1024Options o;
    o.header = kvsim::HeaderVariant::Blank;
    kvtest::SimCamera1024 sim(10, o);
    ASSERT_EQ(2, sim.openResult);
    sim.camera.clearWireLog();
    WOI w{0, 0, 1024, 1024};
    EXPECT_EQ(KV_ERR_HEADER_INVALID, kvSetWOI(sim.handle, &w));
    EXPECT_EQ(KV_ERR_HEADER_INVALID, kvSetROI(sim.handle, 0, 0, 1023, 1023));
    const auto bytes = sim.camera.hostBytes();
    EXPECT_TRUE(bytes.empty()) << kvtest::hex({bytes.begin(), bytes.end()});
}

class Masks : public Window {
protected:
    std::vector<int> bankBytes(int index) {
        std::vector<int> v;
        for (int bank = 1; bank <= 4; ++bank) v.push_back(camera().bankReg(bank, 48 + index));
        return v;
    }
};

TEST_F(Masks, BankBytesAndReadBack) {
    struct Case {
        int index, start, end;
        std::vector<int> bytes;  // banks 1..4: start low, start high, end+1 low, end+1 high
        int readStart, readEnd;
    } cases[] = {
        {3, 100, 899, {100, 0, 0x84, 3}, 100, 899},
        {3, 0, 0, {0xFF, 3, 0, 0}, 0x3FF, -1},  // 0, 0 marks the mask unused
        {0, 512, 1022, {0, 2, 0xFF, 3}, 512, 1022},
        {15, 0, 7, {0, 0, 8, 0}, 0, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.index << " " << c.start << ".." << c.end);
        ASSERT_EQ(0, kvSetWindowMask(handle, c.index, c.start, c.end));
        EXPECT_EQ(c.bytes, bankBytes(c.index));
        int s = -5, e = -5;
        ASSERT_EQ(0, kvReadWindowMask(handle, c.index, &s, &e));
        EXPECT_EQ(c.readStart, s);
        EXPECT_EQ(c.readEnd, e);
    }
}

TEST_F(Masks, NeighboursUntouched) {
    ASSERT_EQ(0, kvSetWindowMask(handle, 4, 10, 20));
    ASSERT_EQ(0, kvSetWindowMask(handle, 5, 30, 40));
    EXPECT_EQ((std::vector<int>{10, 0, 21, 0}), bankBytes(4));
    EXPECT_EQ((std::vector<int>{0xFF, 3, 0, 0}), bankBytes(6)) << "factory: unused";
}

// The multiple-region bit is off while the banks are switched and comes back
// afterwards; the other bits of register 12 are kept.
TEST_F(Masks, MultipleRegionBitRestored) {
    camera().setReg(12, 0x09);
    camera().clearWireLog();
    ASSERT_EQ(0, kvSetWindowMask(handle, 2, 10, 20));
    auto bytes = wire();
    EXPECT_EQ(0x09, camera().reg(12));
    long first = firstWrite(bytes, 12), last = lastWrite(bytes, 12);
    ASSERT_GE(first, 0) << kvtest::hex(bytes);
    ASSERT_GT(last, first) << kvtest::hex(bytes);
    // The clearing write carries 0x01 (nibbles 0x81 0xC0), the restoring one 0x09.
    EXPECT_EQ(0x81, bytes[first + 1]) << kvtest::hex(bytes);
    EXPECT_EQ(0x89, bytes[last + 1]) << kvtest::hex(bytes);
    EXPECT_LT(first, firstWrite(bytes, 47)) << kvtest::hex(bytes);
    EXPECT_GT(last, lastWrite(bytes, 48 + 2)) << kvtest::hex(bytes);

    int s, e;
    camera().clearWireLog();
    ASSERT_EQ(0, kvReadWindowMask(handle, 2, &s, &e));
    EXPECT_EQ(0x09, camera().reg(12));
    EXPECT_EQ(2, [&] { auto b = wire(); return std::count(b.begin(), b.end(), 0x40 | 12); }());

    // Without the bit, register 12 is only read.
    camera().setReg(12, 0x01);
    camera().clearWireLog();
    ASSERT_EQ(0, kvSetWindowMask(handle, 2, 10, 20));
    EXPECT_EQ(-1, firstWrite(wire(), 12));
}

// A failed bank write still puts the multiple-region bit back.
TEST_F(Masks, MultipleRegionBitRestoredAfterError) {
    camera().setReg(12, 0x09);
    // Replies: read 12 (1), clear 12 (3), select bank 1 (3); then the mask write is refused.
    camera().injectFault(kvsim::Fault::Nak, 1, 7);
    EXPECT_EQ(KV_ERR_NAK, kvSetWindowMask(handle, 2, 10, 20));
    EXPECT_EQ(0x09, camera().reg(12));
}

TEST_F(Masks, IndexOutOfRangeTouchesNothing) {
    int s = 0, e = 0;
    camera().clearWireLog();
    for (int index : {16, -1, 100}) {
        EXPECT_EQ(KV_ERR_INVALID_VALUE, kvSetWindowMask(handle, index, 1, 2)) << index;
        EXPECT_EQ(KV_ERR_INVALID_VALUE, kvReadWindowMask(handle, index, &s, &e)) << index;
    }
    EXPECT_TRUE(wire().empty()) << kvtest::hex(wire());
}

}  // namespace
