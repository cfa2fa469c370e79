// socket://HOST:PORT ports against a local network serial server (kvsim's TCP
// transport on 127.0.0.1) that plays small test devices.
#include "comio.h"
#include "pty_pair.h"
#include "tcp_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using kvtest::hex;
using Ms = std::chrono::milliseconds;

namespace {

// Steady clock, so a wall-clock change during a test cannot shrink or stretch the time bounds
// checked below.
long long elapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - since).count();
}

// Answers every byte with the byte plus one, after an optional delay.
class PlusOne : public kvsim::Device {
public:
    void receive(uint8_t byte, kvsim::Output &out) override {
        // The sleep runs inside receive on the server's side, so the reply is held back by
        // delayMs. The field is atomic because tests change it from their own thread while the
        // server reads it.
        if (int d = delayMs.load(); d > 0) std::this_thread::sleep_for(Ms(d));
        // Wraps at 8 bits: 0x7F gives 0x80, 0xFE gives 0xFF, and 0xFF would give 0x00.
        const uint8_t reply = static_cast<uint8_t>(byte + 1);
        out.send(std::span<const uint8_t>(&reply, 1));
    }
    std::atomic<int> delayMs{0};
};

// The device is declared before the server, so it is built first and destroyed last, and it
// outlives the server that refers to it.
struct Server {
    PlusOne device;
    // Port 0 lets the server take a free port; name() reads the port back from it.
    kvsim::TcpServer server{device, 0};
    std::string name() const { return "socket://127.0.0.1:" + std::to_string(server.port()); }
};

}  // namespace

TEST(SocketPort, BytesTravelBothWays) {
    Server s;
    int h = OpenCom(s.name().c_str());
    ASSERT_GE(h, 0) << s.name();
    // Includes 0x00, 0x0D and 0x11, which must come back as 0x01, 0x0E and 0x12 with nothing added
    // or removed on the way.
    const std::vector<unsigned char> sent = {0x00, 0x0D, 0x11, 0x7F, 0xFE};
    for (unsigned char b : sent) {
        ASSERT_EQ(WriteCom(h, &b, 1), 1);
        unsigned char r = 0;
        ASSERT_EQ(ReadComWait(h, &r, 1, 2000), 1) << "no reply to " << hex({b});
        EXPECT_EQ(r, static_cast<unsigned char>(b + 1)) << "sent " << hex({b}) << " got " << hex({r});
    }
    int out = -1;
    EXPECT_EQ(QueryCom(h, &out), 1);
    // CloseCom reports success as nonzero, unlike the negative failure codes of the other calls.
    EXPECT_NE(CloseCom(h), 0);
}

TEST(SocketPort, MalformedNamesAndAStoppedServerFailToOpen) {
    // Missing host or port, port 0, port 65536 (past the 16-bit range), trailing non-digits, and
    // an unclosed bracket all fail.
    for (const char *name : {"socket://", "socket://127.0.0.1", "socket://127.0.0.1:", "socket://:4000",
                             "socket://127.0.0.1:0", "socket://127.0.0.1:65536", "socket://127.0.0.1:12x",
                             "socket://[::1:4000"})
        EXPECT_EQ(OpenCom(name), -1) << name;
    // The server lives only inside the inner scope, so its port name is kept while nothing listens
    // on it any more.
    std::string gone;
    {
        Server s;
        gone = s.name();
    }
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenCom(gone.c_str()), -1) << "nothing listens on " << gone;
    EXPECT_LT(elapsedMs(start), 5000);
}

TEST(SocketPort, AServerThatLeavesMidTransferFailsTheCallInBoundedTimeAndTheNextOpenWorks) {
    Server s;
    // With a 300 ms reply delay and the drop at 50 ms, the connection goes while the device is
    // still sleeping.
    s.device.delayMs = 300;  // the reply is still on its way when the connection drops
    int h = OpenCom(s.name().c_str());
    ASSERT_GE(h, 0);
    unsigned char b = 0x10, r = 0;
    ASSERT_EQ(WriteCom(h, &b, 1), 1);
    std::thread dropper([&] {
        std::this_thread::sleep_for(Ms(50));
        s.server.dropClient();
    });
    auto start = std::chrono::steady_clock::now();
    // The 10 s wait exceeds the 5 s bound, so merely timing out here would fail the test.
    int got = ReadComWait(h, &r, 1, 10000);
    dropper.join();
    // The late reply may still make it out before the drop; after that the line is gone.
    if (got == 1) got = ReadComWait(h, &r, 1, 10000);
    EXPECT_LT(got, 0) << "a read on a dropped connection must fail, not time out";
    EXPECT_LT(elapsedMs(start), 5000);
    // Writes fail too (the first may still be taken by the local send buffer).
    int written = 1;
    // Up to 50 tries, 10 ms apart, give the local side time to notice the closed connection.
    for (int i = 0; i < 50 && written == 1; ++i) {
        written = WriteCom(h, &b, 1);
        if (written == 1) std::this_thread::sleep_for(Ms(10));
    }
    EXPECT_LT(written, 0) << "writes kept succeeding on a dropped connection";
    EXPECT_NE(CloseCom(h), 0);

    // With the delay back at 0, 0x10 comes back as 0x11 on the new connection.
    s.device.delayMs = 0;
    h = OpenCom(s.name().c_str());
    ASSERT_GE(h, 0) << "the server takes the next client";
    ASSERT_EQ(WriteCom(h, &b, 1), 1);
    EXPECT_EQ(ReadComWait(h, &r, 1, 2000), 1);
    EXPECT_EQ(r, 0x11);
    CloseCom(h);
}

TEST(SocketPort, ASlowServerIsNoTimeOutWithinTheReplyTime) {
    Server s;
    // Each reply takes 150 ms, well inside the 3000 ms wait.
    s.device.delayMs = 150;
    int h = OpenCom(s.name().c_str());
    ASSERT_GE(h, 0);
    for (unsigned char b : {0x20, 0x30}) {
        unsigned char r = 0;
        ASSERT_EQ(WriteCom(h, &b, 1), 1);
        EXPECT_EQ(ReadComWait(h, &r, 1, 3000), 1) << "false time-out";
        EXPECT_EQ(r, b + 1);
    }
    CloseCom(h);
}

TEST(SocketPort, CloseEndsAWaitInProgress) {
    Server s;
    int h = OpenCom(s.name().c_str());
    ASSERT_GE(h, 0);
    // 1000 is not a value ReadComWait returns here, so a reader that never stored its result fails
    // the check below.
    std::atomic<int> result{1000};
    std::thread reader([&] {
        unsigned char r = 0;
        result = ReadComWait(h, &r, 1, 10000);
    });
    // Gives the reader time to be blocked in its wait before the close.
    std::this_thread::sleep_for(Ms(50));
    auto start = std::chrono::steady_clock::now();
    EXPECT_NE(CloseCom(h), 0);
    reader.join();
    EXPECT_LT(result.load(), 0);
    // The close must end the wait well before its own 10 s limit.
    EXPECT_LT(elapsedMs(start), 3000);
}
