// The kvsim program: prints the port on its first line, serves the camera
// there, refuses bad options with a message, and ends cleanly on SIGTERM/SIGINT.
#include "pty_pair.h"

#include "comio.h"
#include "device_factory.h"
#include "model_table.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A running kvsim with its stdout and stderr read through pipes.
class Program {
public:
    explicit Program(std::vector<std::string> args) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
            std::vector<char *> argv{const_cast<char *>(KVSIM_PATH)};
            for (auto &a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(KVSIM_PATH, argv.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        out_ = fdopen(out[0], "r");
        err_ = fdopen(err[0], "r");
    }
    ~Program() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_) std::fclose(out_);
        if (err_) std::fclose(err_);
    }
    std::string firstLine() {
        char buf[512] = {};
        if (!std::fgets(buf, sizeof buf, out_)) return {};
        std::string s(buf);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    // Everything the program printed on stdout after the first line (read to
    // the end: call it once the program ended or was stopped).
    std::string restOfOutput() { return readAll(out_); }
    // Everything it printed on stderr, read to the end likewise.
    std::string errors() { return readAll(err_); }
    // Exit status after `sig` (0 sends nothing and just waits). A program that
    // has not ended after a generous while is killed (status 128 + 9), so a
    // kvsim that serves where it should have refused fails the test instead
    // of hanging it.
    int stop(int sig) {
        if (sig) kill(pid_, sig);
        int status = 0;
        for (int waited = 0; waitpid(pid_, &status, WNOHANG) == 0; ++waited) {
            if (waited == 1000) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            usleep(10000);
        }
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    pid_t pid() const { return pid_; }

private:
    static std::string readAll(FILE *f) {
        std::string s;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        return s;
    }

    pid_t pid_ = -1;
    FILE *out_ = nullptr;
    FILE *err_ = nullptr;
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
    } cases[] = {{"17", 0x11}, {"00000017", 0x11}, {"00000812", 0x2C}, {"0x1F", 0x1F}, {"4294967295", 0xFF}};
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
        // Numbers beyond their field are refused, not wrapped.
        {"--type", "10", "--serial", "-5"},
        {"--type", "10", "--serial", "4294967296"},
        {"--type", "10", "--serial", "0x100000000"},
        {"--type", "-5"},
        {"--type", "4294967306"},  // would wrap to 10
        {"--type", "10", "--fault-count", "-1"},
        {"--type", "10", "--delay-us", "-1"},
        {"--type", "10", "--tcp", "65536"},
        // --force takes over a link, so it needs one; a link needs the terminal.
        {"--type", "10", "--force"},
        {"--type", "10", "--tcp", "0", "--link", "/tmp/kvsim-unused-link"},
    };
    for (const auto &args : bad) {
        std::string line;
        for (const auto &a : args) line += a + " ";
        SCOPED_TRACE(line);
        Program p(args);
        EXPECT_EQ(p.firstLine(), "");
        EXPECT_EQ(p.stop(0), 2);
        EXPECT_NE(p.errors().find("kvsim: "), std::string::npos) << "a message says why";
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

// The low byte of the serial number that the camera behind `port` reports
// (EEPROM 0x7FA), or -1 when no camera answers there.
int serialBehind(const std::string &port) {
    int com = OpenCom(port.c_str());
    if (com < 0) return -1;
    auto got = exchange(com, {0x41, 0x8A, 0xCF, 0x42, 0x87, 0xC1, 0x43, 0x80, 0xC0, 0x00});
    CloseCom(com);
    return got.size() == 10 ? got.back() : -1;
}

bool exists(const std::string &path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

// A second kvsim on the same --link: it must not silently take the link of a
// running simulator (whose exit would then remove it), but it does replace a
// link left behind by one that was killed, and takes a live one with --force.
TEST(KvsimProgram, TakesALinkOfARunningSimulatorOnlyWithForce) {
    enum class Before { Nothing, StaleLink, LiveLink, HandLink, RegularFile };
    const struct {
        const char *what;
        Before before;
        bool force;
        int status;  // of the second kvsim: 0 serves (stopped by SIGTERM), 1 refuses
    } cases[] = {
        {"free path", Before::Nothing, false, 0},
        {"link left by a killed kvsim", Before::StaleLink, false, 0},
        {"link of a running kvsim", Before::LiveLink, false, 1},
        {"link of a running kvsim, --force", Before::LiveLink, true, 0},
        {"link made by hand to a live terminal", Before::HandLink, false, 1},
        {"link made by hand to a live terminal, --force", Before::HandLink, true, 0},
        {"regular file, --force", Before::RegularFile, true, 1},
    };
    constexpr int kFirstSerial = 0x11, kSecondSerial = 0x1F;
    kvtest::PtyPair otherTerminal;  // a terminal some other program holds
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string link = testing::TempDir() + "kvsim-link-" + std::to_string(getpid());
        std::filesystem::remove(link);
        std::filesystem::remove(link + ".lock");

        std::unique_ptr<Program> first;
        std::string firstTerminal;
        if (c.before == Before::StaleLink || c.before == Before::LiveLink) {
            first = std::make_unique<Program>(
                std::vector<std::string>{"--type", "10", "--serial", std::to_string(kFirstSerial), "--link", link});
            ASSERT_EQ(first->firstLine(), link);
            firstTerminal = std::filesystem::read_symlink(link).string();
            if (c.before == Before::StaleLink) {
                first->stop(SIGKILL);
                ASSERT_TRUE(exists(link)) << "a killed kvsim leaves its link";
            }
        } else if (c.before == Before::HandLink) {
            std::filesystem::create_symlink(otherTerminal.slavePath(), link);
        } else if (c.before == Before::RegularFile) {
            std::ofstream(link) << "notes\n";
        }

        std::vector<std::string> args{"--type", "10", "--serial", std::to_string(kSecondSerial), "--link", link};
        if (c.force) args.push_back("--force");
        Program second(args);
        if (c.status == 0) {
            ASSERT_EQ(second.firstLine(), link);
            EXPECT_EQ(serialBehind(link), kSecondSerial) << "the link leads to the second kvsim";
        } else {
            EXPECT_EQ(second.firstLine(), "");
            EXPECT_EQ(second.stop(0), c.status);
            const std::string errors = second.errors();
            EXPECT_NE(errors.find(link), std::string::npos) << errors;
            if (c.before == Before::HandLink) {
                EXPECT_EQ(std::filesystem::read_symlink(link).string(), otherTerminal.slavePath()) << "left alone";
                std::filesystem::remove(link);
            }
            if (c.before == Before::LiveLink) {
                EXPECT_NE(errors.find("--force"), std::string::npos) << errors;
                EXPECT_EQ(serialBehind(link), kFirstSerial) << "the first kvsim is still reachable by its link";
            }
        }

        if (c.before == Before::LiveLink) {
            // The first kvsim still serves its own terminal either way; ending
            // removes the link only where it still leads there.
            EXPECT_EQ(serialBehind(firstTerminal), kFirstSerial);
            EXPECT_EQ(first->stop(SIGTERM), 0);
            if (c.status == 0) {
                EXPECT_EQ(serialBehind(link), kSecondSerial) << "the link taken over stays";
            } else {
                EXPECT_FALSE(exists(link));
            }
        }
        if (c.status == 0) {
            EXPECT_EQ(second.stop(SIGTERM), 0);
        }
        if (c.before == Before::RegularFile) {
            EXPECT_TRUE(std::filesystem::is_regular_file(link)) << "a file is never replaced";
            std::filesystem::remove(link);
        }
        EXPECT_FALSE(exists(link)) << "nothing left behind";
        EXPECT_FALSE(exists(link + ".lock")) << "nothing left behind";
    }
}

// A device's answer to bytes sent to it.
class Collect : public kvsim::Output {
public:
    void send(std::span<const uint8_t> bytes) override { got.append(bytes.begin(), bytes.end()); }
    std::string got;
};

// --help lists every model once, under the family whose protocol the simulated
// camera speaks: a carriage return is an empty command line to a 640-family
// microcontroller, answered with its prompt "=>", and a read of one register
// to a 1024-family camera, answered with one byte.
TEST(KvsimProgram, HelpListsEachModelUnderItsFamily) {
    Program p({"--help"});
    std::istringstream help(p.firstLine() + "\n" + p.restOfOutput());
    EXPECT_EQ(p.stop(0), 0);
    int family = 0;
    size_t listed = 0;
    for (std::string line; std::getline(help, line);) {
        if (line.starts_with("Models of the 1024 family")) family = 1024;
        if (line.starts_with("Models of the 640 family")) family = 640;
        unsigned code = 0;
        char name[64] = {};
        if (family == 0 || std::sscanf(line.c_str(), " %u %63s", &code, name) != 2) continue;
        SCOPED_TRACE(line);
        ++listed;
        std::string error;
        auto device = kvsim::makeDevice(code, {}, &error);
        ASSERT_NE(device, nullptr) << error;
        EXPECT_STREQ(kvmodels::lookupModel(code).name, name);
        Collect out;
        device->receive('\r', out);
        if (family == 640) {
            EXPECT_TRUE(out.got.ends_with("=>")) << "reply: " << out.got;
        } else {
            EXPECT_EQ(out.got.size(), 1u) << "reply: " << out.got;
        }
    }
    EXPECT_EQ(listed, kvmodels::modelTable().size() - 1) << "every model but the fallback, once";
}

}  // namespace
