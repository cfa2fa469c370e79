// clser: ports against fake Camera Link serial libraries built with the tests.
#include "comio.h"
#include "pty_pair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

using kvtest::hex;
using Ms = std::chrono::milliseconds;

namespace {

// Folder holding the built variants of the fake serial library, given at build time.
const std::string kFakes = FAKE_CLSER_DIR;

long long elapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - since).count();
}

std::vector<std::string> portList() {
    std::vector<std::string> names;
    // ComPortList returns a null-terminated array of C strings, copied here into strings.
    for (char **p = ComPortList(); *p != nullptr; ++p) names.emplace_back(*p);
    return names;
}

// The good fake's test controls, reached through the same loaded copy comio uses.
struct GoodFake {
    void *lib = dlopen((kFakes + "/libclsergood.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    // Opening the file a second time returns the copy already loaded by comio. fakeControl and
    // fakeIsOpen therefore act on the same channels comio reads and writes, and dlclose only drops
    // this extra reference.
    void (*control)(uint32_t, int32_t) = lib ? reinterpret_cast<void (*)(uint32_t, int32_t)>(dlsym(lib, "fakeControl")) : nullptr;
    int (*isOpen)(uint32_t) = lib ? reinterpret_cast<int (*)(uint32_t)>(dlsym(lib, "fakeIsOpen")) : nullptr;
    ~GoodFake() {
        if (lib != nullptr) dlclose(lib);
    }
};

class ClserPort : public ::testing::Test {
protected:
    void SetUp() override {
        // The unreadable folder comes first, so the library search must skip it and go on to the
        // folder with the fakes.
        setenv("CLSERIAL_PATH", ("/nonexistent/folder:" + kFakes).c_str(), 1);
        ASSERT_NE(fake.control, nullptr) << dlerror();
    }
    void TearDown() override { unsetenv("CLSERIAL_PATH"); }
    GoodFake fake;
};

}  // namespace

TEST_F(ClserPort, ListsEveryChannelThatOpensOrIsInUseAfterTheTtyPorts) {
    kvtest::PtyPair pty;
    setenv("COMIO_PORTS", pty.slavePath().c_str(), 1);
    setenv("COMIO_TRACE", "1", 1);
    testing::internal::CaptureStderr();
    auto names = portList();
    std::string notes = testing::internal::GetCapturedStderr();
    unsetenv("COMIO_TRACE");
    unsetenv("COMIO_PORTS");

    // Gives the position of a name, or names.size() when it is absent. Comparing with count
    // therefore checks presence.
    auto at = [&](const std::string &n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    const auto count = static_cast<long>(names.size());
    for (const char *n : {"clser:busy:0", "clser:good:0", "clser:good:1"})
        EXPECT_LT(at(n), count) << n << " missing";
    EXPECT_LT(at(pty.slavePath()), at("clser:busy:0")) << "clser ports come after the tty ports";
    EXPECT_LT(at("clser:good:0"), at("clser:good:1"));
    for (const auto &n : names) {
        // The variant whose init always fails, the one without clSerialWrite and the file that
        // does not load must not be listed. The busy variant is listed because its channel reports
        // "in use".
        EXPECT_EQ(n.find("initfails"), std::string::npos) << n;
        EXPECT_EQ(n.find("nowrite"), std::string::npos) << n;
        EXPECT_EQ(n.find("broken"), std::string::npos) << n;
        // The good fake has only two channels, 0 and 1.
        EXPECT_NE(n, "clser:good:2");
    }
    // With COMIO_TRACE set, each library skipped while listing leaves a note naming its file on
    // stderr.
    EXPECT_NE(notes.find("libclsernowrite.so"), std::string::npos) << "no note for the library without clSerialWrite:\n" << notes;
    EXPECT_NE(notes.find("libclserbroken.so"), std::string::npos) << "no note for the file that does not load:\n" << notes;
    // Listing probes channels by opening them, so each probe must close its channel again.
    EXPECT_EQ(fake.isOpen(0), 0) << "listing left a channel open";
}

TEST_F(ClserPort, ExchangesBytesOnEachChannel) {
    int h0 = OpenCom("clser:good:0");
    int h1 = OpenCom("clser:good:1");
    ASSERT_GE(h0, 0);
    ASSERT_GE(h1, 0);
    const unsigned char out[3] = {0x10, 0x7F, 0xFE};
    ASSERT_EQ(WriteCom(h0, out, 3), 3);
    unsigned char b = 0x40;
    ASSERT_EQ(WriteCom(h1, &b, 1), 1);
    unsigned char in[3] = {};
    ASSERT_EQ(ReadComWait(h0, in, 3, 1000), 3);
    // The fake answers each byte with the byte plus one: 0x10, 0x7F and 0xFE come back as 0x11,
    // 0x80 and 0xFF.
    EXPECT_EQ(hex({in[0], in[1], in[2]}), "0x11 0x80 0xff");
    // Fewer bytes than asked: what came, once the time is up.
    ASSERT_EQ(WriteCom(h1, &b, 1), 1);
    unsigned char two[4] = {};
    // Two writes of 0x40 queue two bytes of 0x41. Asking for four bytes in 100 ms then returns the
    // two that came.
    EXPECT_EQ(ReadComWait(h1, two, 4, 100), 2);
    EXPECT_EQ(hex({two[0], two[1]}), "0x41 0x41");
    int q = -1;
    EXPECT_EQ(QueryCom(h0, &q), 1);
    EXPECT_NE(CloseCom(h0), 0);
    EXPECT_NE(CloseCom(h1), 0);
    EXPECT_EQ(fake.isOpen(0), 0) << "CloseCom did not close the channel";
}

TEST_F(ClserPort, BusyChannelsAndBadNamesDoNotOpen) {
    int h = OpenCom("clser:good:0");
    ASSERT_GE(h, 0);
    // The fake still marks the channel open, so a second open of it fails.
    EXPECT_EQ(OpenCom("clser:good:0"), -1) << "a channel open here is busy";
    // The names fail in three ways: the channel is busy or fails to open, the variant or channel
    // is unknown, or a name part is missing, empty or not a number.
    for (const char *name : {"clser:busy:0", "clser:initfails:0", "clser:nowrite:0", "clser:good:2", "clser:nosuch:0",
                             "clser:", "clser:good", "clser:good:", "clser::0", "clser:good:x"})
        EXPECT_EQ(OpenCom(name), -1) << name;
    EXPECT_NE(CloseCom(h), 0);
    h = OpenCom("clser:good:0");
    EXPECT_GE(h, 0) << "the channel opens again after the close";
    CloseCom(h);
}

TEST_F(ClserPort, TimeOutsAndLibraryErrorsMapOntoTheResults) {
    int h = OpenCom("clser:good:0");
    ASSERT_GE(h, 0);
    unsigned char b = 0;
    auto start = std::chrono::steady_clock::now();
    // The fake read reports a time-out (-10004) when fewer bytes than asked arrive in time.
    EXPECT_EQ(ReadComWait(h, &b, 1, 100), 0) << "a time-out is 0 bytes, not an error";
    EXPECT_GE(elapsedMs(start), 100);
    EXPECT_LT(elapsedMs(start), 2100);

    // Injected result for every read and write on channel 0. Passing 0 clears it, and the write
    // after that sends its byte again.
    fake.control(0, -10006);  // the library rejects its reference
    EXPECT_LT(ReadComWait(h, &b, 1, 100), 0);
    EXPECT_LT(WriteCom(h, &b, 1), 0);
    fake.control(0, -10004);  // a write that times out sends nothing
    EXPECT_EQ(WriteCom(h, &b, 1), 0);
    fake.control(0, 0);
    EXPECT_EQ(WriteCom(h, &b, 1), 1);
    EXPECT_NE(CloseCom(h), 0);
}

TEST_F(ClserPort, CloseEndsAWaitInProgress) {
    int h = OpenCom("clser:good:0");
    ASSERT_GE(h, 0);
    std::atomic<int> result{1000};
    std::thread reader([&] {
        unsigned char b = 0;
        result = ReadComWait(h, &b, 1, 10000);
    });
    std::this_thread::sleep_for(Ms(50));
    auto start = std::chrono::steady_clock::now();
    // The fake read polls until its own 10 s time-out, so the close must end the wait well before
    // that.
    EXPECT_NE(CloseCom(h), 0);
    reader.join();
    EXPECT_LT(result.load(), 0);
    EXPECT_LT(elapsedMs(start), 3000);
}
