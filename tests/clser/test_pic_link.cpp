// The 640 camera's command protocol end to end: host text through the Camera
// Link functions, the board's data register, the simulated microcontroller and
// back through the receive buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pic640.h"
#include "serial_fixture.h"

using namespace clsertest;

namespace {

class PicLink : public SerialFixture {
protected:
    void SetUp() override {
        SerialFixture::SetUp();
        attach(pic);
    }

    void write(const std::string &text) {
        std::string copy = text;
        uint32_t size = static_cast<uint32_t>(copy.size());
        ASSERT_EQ(clSerialWrite(ref, copy.data(), &size, 100), 0);
        ASSERT_EQ(size, copy.size());
    }

    // Everything received until the prompt, in reads of a few bytes; an empty
    // read ends the wait, as a host's time-out would.
    std::string readToPrompt() {
        std::string got;
        for (int reads = 0; reads < 100 && got.find("=>") == std::string::npos; ++reads) {
            char buf[7];
            uint32_t size = sizeof buf;
            EXPECT_EQ(clSerialRead(ref, buf, &size, 50), 0);
            if (size == 0) break;
            got.append(buf, size);
        }
        return got;
    }

    // Sends one command line and splits the reply into its CR-ended lines.
    std::vector<std::string> command(const std::string &line) {
        write(line + "\r");
        std::string reply = readToPrompt();
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t cr; (cr = reply.find('\r', start)) != std::string::npos; start = cr + 1)
            lines.push_back(reply.substr(start, cr - start));
        EXPECT_EQ(reply.substr(start), "=>") << "reply to " << line;
        return lines;
    }

    // A sensor register read as a host does it: echo, value line, status line.
    int readSensor(int reg) {
        char cmd[16];
        snprintf(cmd, sizeof cmd, "G %03X %02X", kvsim::Pic640::kDeviceAddress, reg);
        std::vector<std::string> lines = command(cmd);
        if (lines.size() != 3 || lines[0] != cmd || lines[2] != "00/00") {
            ADD_FAILURE() << "reply to " << cmd << " has " << lines.size() << " lines"
                          << (lines.empty() ? "" : ", first \"" + lines[0] + "\"");
            return -1;
        }
        unsigned value = 0;
        if (sscanf(lines[1].c_str(), "0x%X", &value) != 1) {
            ADD_FAILURE() << "value line \"" << lines[1] << "\"";
            return -1;
        }
        return static_cast<int>(value);
    }

    kvsim::Pic640 pic{18};
};

}  // namespace

TEST_F(PicLink, SensorRegisterThroughTheSerialFunctions) {
    // A board fresh from power-up: the FPGA is loaded before the serial path works.
    board->setStatusTop(0x00);
    folder.writeBitstream(bitfile(configData(10000)));
    setenv(clser::kHapPathVariable, folder.path().c_str(), 1);
    ASSERT_EQ(clSerialInit(0, &ref), 0);
    ASSERT_TRUE(board->configured());

    // Resynchronise as a host does: an empty line is answered with a prompt.
    write("\r");
    EXPECT_EQ(readToPrompt(), "\r=>");

    pic.setSensorRegister(0x0A, 0x01F4);
    EXPECT_EQ(readSensor(0x0A), 0x01F4);

    std::vector<std::string> lines = command("P 05C 0A 0123");
    EXPECT_EQ(lines, (std::vector<std::string>{"P 05C 0A 0123", "00/00"}));
    EXPECT_EQ(pic.sensorRegister(0x0A), 0x0123);
    EXPECT_EQ(readSensor(0x0A), 0x0123);

    EXPECT_EQ(pic.commandLog(), (std::vector<std::string>{"G 05C 0A", "P 05C 0A 0123", "G 05C 0A"}));
    EXPECT_EQ(board->receivePending(), 0u);
}
