// A KVCam opened through the real camctl table on a simulated 1024-family
// camera, with the program log and the prompts captured.
#pragma once

#include "fake_camctl.h"
#include "kvcam.h"
#include "log.h"
#include "sim1024_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kvtest {

class KVCamOnSim : public ::testing::Test {
protected:
    // The simulated camera is built unopened and then opened through the real camctl table, so the
    // whole library path runs; any non-zero open code fails setup. The log sink is swapped only
    // after the open, so messages from opening are not collected, and only Error lines are kept.
    void SetUp() override {
        Sim1024Options o;
        o.open = false;
        sim = std::make_unique<SimCamera1024>(10, o);
        int code = -1;
        cam = kvremote::KVCam::open(sim->port(), code, kvremote::camctlApi());
        ASSERT_TRUE(cam) << "open code " << code;
        ASSERT_EQ(code, 0);
        previousSink = kvremote::setLogSink([this](kvremote::LogLevel level, const std::string &text) {
            if (level == kvremote::LogLevel::Error) errors.push_back(text);
        });
    }
    void TearDown() override {
        // The previous sink goes back before the camera is closed, so messages from closing never
        // reach this fixture's vector.
        kvremote::setLogSink(previousSink);
        if (cam) cam->closePort();
        cam.reset();
        sim.reset();
    }

    kvsim::Camera1024 &camera() { return sim->camera; }

    std::unique_ptr<SimCamera1024> sim;
    // cam is released in TearDown before sim, the owner of the port it was opened on.
    std::unique_ptr<kvremote::KVCam> cam;
    ScriptedPrompt prompt;
    RecordingShell shell;
    std::vector<std::string> errors;
    kvremote::LogSink previousSink;
};

}  // namespace kvtest
