// The pty server: bytes a host writes to the slave reach the device, its
// replies come back, the link is made and removed, and stopping hangs up.
#include "pty_server.h"
#include "pty_pair.h"

#include "comio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <unistd.h>

namespace {

// Answers every byte with its complement, and two bytes for 0xEE.
class Complement : public kvsim::Device {
public:
    void receive(uint8_t byte, kvsim::Output &out) override {
        ++seen;
        uint8_t reply[2] = {static_cast<uint8_t>(~byte), 0x55};
        out.send(std::span<const uint8_t>(reply, byte == 0xEE ? 2 : 1));
    }
    std::atomic<int> seen{0};
};

TEST(PtyServer, CarriesEveryByteValueBothWays) {
    Complement dev;
    kvsim::PtyServer server(dev);
    int com = OpenCom(server.slavePath().c_str());
    ASSERT_GE(com, 0) << server.slavePath();
    // All byte values, control characters included: the line must be raw.
    std::vector<unsigned char> sent, expected, got;
    for (int b = 0; b < 256; ++b) {
        unsigned char c = static_cast<unsigned char>(b);
        ASSERT_EQ(WriteCom(com, &c, 1), 1);
        unsigned char r[2] = {};
        int n = ReadComWait(com, r, b == 0xEE ? 2 : 1, 1000);
        got.insert(got.end(), r, r + (n > 0 ? n : 0));
        expected.push_back(static_cast<unsigned char>(~c));
        if (b == 0xEE) expected.push_back(0x55);
    }
    EXPECT_EQ(kvtest::hex(got), kvtest::hex(expected));
    EXPECT_EQ(dev.seen.load(), 256);
    // A second host session on the same terminal works as well.
    CloseCom(com);
    com = OpenCom(server.slavePath().c_str());
    ASSERT_GE(com, 0);
    unsigned char c = 0x0F, r = 0;
    ASSERT_EQ(WriteCom(com, &c, 1), 1);
    EXPECT_EQ(ReadComWait(com, &r, 1, 1000), 1);
    EXPECT_EQ(r, 0xF0);
    CloseCom(com);
}

TEST(PtyServer, LinkIsMadeAndRemovedAndStopHangsUp) {
    Complement dev;
    const std::string link = testing::TempDir() + "kvsim-test-link-" + std::to_string(getpid());
    std::filesystem::remove(link);
    int com = -1;
    {
        kvsim::PtyServer server(dev, link);
        EXPECT_EQ(server.portPath(), link);
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), server.slavePath());
        com = OpenCom(link.c_str());
        ASSERT_GE(com, 0);
        server.stop();
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
        server.stop();  // twice is harmless
    }
    unsigned char c = 1, r = 0;
    WriteCom(com, &c, 1);
    EXPECT_LT(ReadComWait(com, &r, 1, 200), 0) << "the host sees the line go away";
    CloseCom(com);
}

TEST(PtyServer, StopsWhileTheHostLeavesItsRepliesUnread) {
    Complement dev;
    kvsim::PtyServer server(dev);
    int com = OpenCom(server.slavePath().c_str());
    ASSERT_GE(com, 0);
    // Flood the line without reading a reply until it takes no more: the
    // server's replies fill the host's input queue.
    std::vector<unsigned char> chunk(16 * 1024, 0x11);
    for (int i = 0; i < 64; ++i)
        if (WriteCom(com, chunk.data(), static_cast<int>(chunk.size())) < static_cast<int>(chunk.size())) break;
    auto stopped = std::async(std::launch::async, [&server] { server.stop(); });
    const bool inTime = stopped.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    EXPECT_TRUE(inTime) << "stop() hung on a reply the host never reads";
    // Unblock a hung server so the test can end either way.
    unsigned char sink[4096];
    while (stopped.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        if (ReadComWait(com, sink, sizeof sink, 50) < 0) break;
    stopped.wait();
    CloseCom(com);
}

TEST(PtyServer, RefusesToReplaceARegularFileWithItsLink) {
    Complement dev;
    const std::string path = testing::TempDir() + "kvsim-test-file-" + std::to_string(getpid());
    { FILE *f = std::fopen(path.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    EXPECT_THROW(kvsim::PtyServer server(dev, path), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    std::filesystem::remove(path);
}

}  // namespace
