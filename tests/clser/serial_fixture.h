// A simulated board installed behind the Camera Link functions, with no
// bitstream folder configured unless a test sets one.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "bitfile.h"
#include "board.h"
#include "clserqsd640cu2.h"
#include "hap_path.h"
#include "sim_board.h"

namespace clsertest {

class SerialFixture : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv(clser::kHapPathVariable);
        clser::setConfigFilePath(folder.path() + "/qsd640cu2.conf");
        clser::setBoardOpener(clser::sim::simOpener(board));
    }
    void TearDown() override {
        if (ref != nullptr) clSerialClose(ref);
        clser::setBoardOpener({});
        clser::setConfigFilePath(clser::kConfigFile);
        unsetenv(clser::kHapPathVariable);
    }

    // Installs a camera device on the serial path (before init).
    void attach(kvsim::Device &camera) {
        board = std::make_shared<clser::sim::SimBoard>(&camera);
        board->setStatusTop(0xA0);
        clser::setBoardOpener(clser::sim::simOpener(board));
    }

    // Init against a board whose FPGA is already configured; requests so far are dropped.
    void initConfigured() {
        board->setStatusTop(0xA0);
        ASSERT_EQ(clSerialInit(0, &ref), 0);
        ASSERT_NE(ref, nullptr);
        board->clearRequests();
    }

    HapFolder folder;
    std::shared_ptr<clser::sim::SimBoard> board = std::make_shared<clser::sim::SimBoard>();
    void *ref = nullptr;
};

}  // namespace clsertest
