// A simulated 640-family camera on a pseudo-terminal, and helpers to look at
// what went over the wire.
#pragma once

#include "camctl.h"
#include "comio.h"
#include "pic640.h"
#include "pty_server.h"
#include "reply_waits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kvtest {

// Serves a Pic640 of `typeCode`; open() opens it through the library.
class Camera640 : public ::testing::Test {
protected:
    explicit Camera640(uint32_t typeCode = 18) : pic(typeCode), server(pic) {}

    void TearDown() override {
        if (handle != nullptr) {
            EXPECT_EQ(kvCloseCamera(handle), 0);
        }
        handle = nullptr;
    }

    // Opens the camera and expects `expected`; the command log starts empty.
    void open(int expected = 0) {
        ASSERT_EQ(kvOpenCamera(server.slavePath().c_str(), &handle), expected);
        pic.clearLog();
    }

    std::vector<std::string> log() const { return pic.commandLog(); }

    kvsim::Pic640 pic;
    kvsim::PtyServer server;
    void *handle = nullptr;
};

inline std::string joined(const std::vector<std::string> &lines) {
    std::string s;
    for (const auto &l : lines) s += (s.empty() ? "\"" : ", \"") + l + "\"";
    return s.empty() ? "(nothing)" : s;
}

}  // namespace kvtest
