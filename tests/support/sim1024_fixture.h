// A simulated 1024-family camera for tests: the camera model, served on a
// pseudo-terminal by its own thread, opened through the public kvOpenCamera.
//
//   kvtest::SimCamera1024 sim(10);                   // by type code
//   kvtest::SimCamera1024 sim("QS-D1024-80-CL-8");   // or by model name
//   ASSERT_EQ(sim.openResult, 0);                    // 0, 2 (invalid header) or an error
//   kvSetExposureTime(sim.handle, 0.01f);            // the library under test
//   EXPECT_EQ(sim.camera.reg(15), ...);              // the camera's side, thread-safe
//   sim.camera.clearWireLog(); ... sim.camera.hostBytes();   // exact bytes on the wire
//   sim.camera.injectFault(kvsim::Fault::Nak);       // faults, delays, stuck busy
//
// Options: serial number, header variant (legacy, bad check value, blank,
// zero pixel clock, 4096-byte size code), and open = false to get the camera
// served but not opened (sim.port() is the path to open), and realReplyWaits =
// true to open with the protocol's own reply waits (tests of time-outs; see
// reply_waits.h). The destructor closes
// the handle if it is still open; call sim.close() to close earlier.
//
// For a gtest fixture, derive from Sim1024Test and set `typeCode` (default 10,
// an 8-bit camera with a LUT) before SetUp runs, or use `sim` directly.
#pragma once

#include "camctl.h"
#include "camera1024.h"
#include "model_table.h"
#include "pty_server.h"
#include "reply_waits.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kvtest {

struct Sim1024Options {
    uint32_t serial = 1000;
    kvsim::HeaderVariant header = kvsim::HeaderVariant::Current;
    bool open = true;
    bool realReplyWaits = false;
};

inline uint32_t typeCodeOf(std::string_view modelName) {
    const auto *m = kvmodels::findModelByName(modelName);
    if (m == nullptr) throw std::invalid_argument("no model named " + std::string(modelName));
    return m->typeCode;
}

class SimCamera1024 {
public:
    explicit SimCamera1024(uint32_t typeCode, Sim1024Options options = {})
        : camera(typeCode, cameraOptions(options)), server(camera) {
        if (!options.open) return;
        std::optional<RealReplyWaits> real;
        if (options.realReplyWaits) real.emplace();
        openResult = kvOpenCamera(server.slavePath().c_str(), &handle);
    }
    explicit SimCamera1024(std::string_view modelName, Sim1024Options options = {})
        : SimCamera1024(typeCodeOf(modelName), options) {}
    ~SimCamera1024() { close(); }
    SimCamera1024(const SimCamera1024 &) = delete;
    SimCamera1024 &operator=(const SimCamera1024 &) = delete;

    const std::string &port() const { return server.slavePath(); }

    // Closes the handle (if open); returns kvCloseCamera's result, 0 when none was open.
    int close() {
        if (handle == nullptr) return 0;
        int r = kvCloseCamera(handle);
        if (r == 0) handle = nullptr;
        return r;
    }

    kvsim::Camera1024 camera;
    kvsim::PtyServer server;
    void *handle = nullptr;
    int openResult = -1;

private:
    static kvsim::Camera1024Options cameraOptions(const Sim1024Options &o) {
        kvsim::Camera1024Options c;
        c.serial = o.serial;
        c.header = o.header;
        return c;
    }
};

class Sim1024Test : public ::testing::Test {
protected:
    void SetUp() override {
        sim = std::make_unique<SimCamera1024>(typeCode, options);
        if (options.open) {
            ASSERT_GE(sim->openResult, 0) << kvGetErrorString(sim->openResult);
        }
        handle = sim->handle;
    }
    void TearDown() override { sim.reset(); }

    kvsim::Camera1024 &camera() { return sim->camera; }

    uint32_t typeCode = 10;
    Sim1024Options options;
    std::unique_ptr<SimCamera1024> sim;
    void *handle = nullptr;
};

}  // namespace kvtest
