// The kvsim program: prints the port on its first line, serves the camera
// there, refuses bad options with a message, and ends cleanly on SIGTERM/SIGINT.
#include "pty_pair.h"

#include "comio.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A running kvsim with its stdout read through a pipe.
class Program {
public:
    explicit Program(std::vector<std::string> args) {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::freopen("/dev/null", "w", stderr);
            std::vector<char *> argv{const_cast<char *>(KVSIM_PATH)};
            for (auto &a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(KVSIM_PATH, argv.data());
            _exit(127);
        }
        close(out[1]);
        out_ = fdopen(out[0], "r");
    }
    ~Program() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_) std::fclose(out_);
    }
    std::string firstLine() {
        char buf[512] = {};
        if (!std::fgets(buf, sizeof buf, out_)) return {};
        std::string s(buf);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    // Exit status after `sig` (0 sends nothing and just waits).
    int stop(int sig) {
        if (sig) kill(pid_, sig);
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    FILE *out_ = nullptr;
    bool reaped_ = false;
};

TEST(KvsimProgram, ServesTheCameraOnThePrintedPortUntilStopped) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        const std::string link = testing::TempDir() + "kvsim-prog-" + std::to_string(getpid());
        Program p({"--model", "QS-D1024-80-CL-8", "--serial", "77", "--link", link});
        const std::string port = p.firstLine();
        ASSERT_EQ(port, link);
        int com = OpenCom(port.c_str());
        ASSERT_GE(com, 0);
        // Read register 12, then write it and read it back.
        const unsigned char bytes[] = {0x0C, 0x4C, 0x85, 0xC3, 0x0C};
        std::vector<unsigned char> got;
        for (unsigned char b : bytes) {
            unsigned char r = 0;
            ASSERT_EQ(WriteCom(com, &b, 1), 1);
            if (ReadComWait(com, &r, 1, 1000) == 1) got.push_back(r);
        }
        EXPECT_EQ(kvtest::hex(got), "0x00 0x06 0x06 0x06 0x35");
        CloseCom(com);
        EXPECT_EQ(p.stop(sig), 0);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link))) << "link removed on exit";
    }
}

// Sends host bytes one at a time and collects the replies.
std::vector<unsigned char> exchange(int com, const std::vector<unsigned char> &bytes) {
    std::vector<unsigned char> got;
    for (unsigned char b : bytes) {
        unsigned char r = 0;
        if (WriteCom(com, &b, 1) != 1) break;
        if (ReadComWait(com, &r, 1, 1000) == 1) got.push_back(r);
    }
    return got;
}

TEST(KvsimProgram, TakesSerialNumbersAsWrittenZeroPaddedOrHex) {
    const struct {
        const char *serial;
        unsigned char lowByte;  // EEPROM 2042, the low byte of the header's serial
    } cases[] = {{"17", 0x11}, {"00000017", 0x11}, {"00000812", 0x2C}, {"0x1F", 0x1F}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.serial);
        Program p({"--type", "10", "--serial", c.serial});
        const std::string port = p.firstLine();
        ASSERT_FALSE(port.empty()) << "refused";
        int com = OpenCom(port.c_str());
        ASSERT_GE(com, 0);
        // EEPROM address 0x7FA: register 1 = 0xFA, register 2 = read | 7, strobe, data.
        auto got = exchange(com, {0x41, 0x8A, 0xCF, 0x42, 0x87, 0xC1, 0x43, 0x80, 0xC0, 0x00});
        EXPECT_EQ(kvtest::hex(got), kvtest::hex({0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, c.lowByte}));
        CloseCom(com);
        EXPECT_EQ(p.stop(SIGTERM), 0);
    }
}

TEST(KvsimProgram, RefusesWhatItCannotServe) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--type", "99"},
        {"--model", "no-such-model"},
        {"--type", "10", "--model", "QS-D1024-80-CL-8"},
        {"--type", "ten"},
        {"--type", "10", "--fault", "sometimes"},
        {"--type", "18", "--fault", "nak"},  // fault options are for the register family
        {"--type", "10", "--bogus"},
    };
    for (const auto &args : bad) {
        std::string line;
        for (const auto &a : args) line += a + " ";
        SCOPED_TRACE(line);
        Program p(args);
        EXPECT_EQ(p.firstLine(), "");
        EXPECT_EQ(p.stop(0), 2);
    }
}

TEST(KvsimProgram, AppliesFaultOptions) {
    Program p({"--type", "10", "--fault", "nak", "--fault-after", "1", "--fault-count", "1"});
    const std::string port = p.firstLine();
    int com = OpenCom(port.c_str());
    ASSERT_GE(com, 0);
    std::vector<unsigned char> got;
    for (unsigned char b : {0x0C, 0x0C, 0x0C}) {
        unsigned char r = 0;
        ASSERT_EQ(WriteCom(com, &b, 1), 1);
        if (ReadComWait(com, &r, 1, 1000) == 1) got.push_back(r);
    }
    EXPECT_EQ(kvtest::hex(got), "0x00 0x15 0x00");
    CloseCom(com);
    EXPECT_EQ(p.stop(SIGTERM), 0);
}

}  // namespace
