// EEPROM programming that stops half-way, from kvctl and from KVRemote's
// recovery, against a simulated camera: the camera stays recoverable, and
// programming the same file again leaves an EEPROM equal to the file.
#include "eeprom_flows.h"
#include "eeprom_transfer.h"
#include "fake_camctl.h"
#include "hex_file.h"
#include "log.h"
#include "sim1024_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kvremote;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kTypeCode = 10;  // 2048-byte EEPROM
constexpr int kHalfWay = 60;        // EEPROM writes before the fault (of 136 in a settings dump)

// kvctl as a child process; stdout and stderr on one pipe.
class Kvctl {
public:
    explicit Kvctl(const std::vector<std::string> &args) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            std::vector<char *> argv{const_cast<char *>(KVCTL_PATH)};
            for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(KVCTL_PATH, argv.data());
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
    }
    ~Kvctl() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(fd_);
    }
    Kvctl(const Kvctl &) = delete;
    Kvctl &operator=(const Kvctl &) = delete;

    pid_t pid() const { return pid_; }
    const std::string &output() const { return output_; }

    // Reads what the child wrote within timeoutMs; false once it closed its end.
    bool pump(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return true;
        char buf[512];
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) return false;
        output_.append(buf, static_cast<size_t>(n));
        return true;
    }

    // Runs `step` every few milliseconds until the child ends; its exit status.
    int finish(const std::function<void()> &step = {}) {
        while (pump(5)) {
            if (step) step();
        }
        int ws = 0;
        waitpid(pid_, &ws, 0);
        pid_ = -1;
        return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string output_;
};

// What stops the first programming half-way.
enum class Stop {
    Nak,      // the camera refuses every byte from then on
    Silence,  // the camera falls silent and is switched off and on again
    CtrlC,    // the user presses Ctrl-C twice (kvctl; the first only says how much is left)
};

struct Case {
    const char *what;
    Stop stop;
};

// A served, unopened camera whose settings were dumped to a file and then
// damaged; the file repairs them.
class Bench {
public:
    Bench() {
        char tmpl[] = "/tmp/kvremote-recovery-XXXXXX";
        dir = mkdtemp(tmpl);
        file = (dir / "camera.hex").string();
        writeDumpOfTheCamera();
        // The damage to repair: every byte below the header but the size code.
        for (unsigned a = 1; a < 0x400; ++a) camera().setEeprom(a, static_cast<uint8_t>(~camera().eeprom(a)));
        EXPECT_EQ(mismatches(), 136);
    }
    ~Bench() { fs::remove_all(dir); }

    kvsim::Camera1024 &camera() { return sim.camera; }

    // The file as KVRemote's "Dump Settings..." writes it, from the camera's EEPROM.
    void writeDumpOfTheCamera() {
        kvhex::HexImage image;
        image.resize(2048);
        image.serial = 1000;
        image.typeCode = static_cast<uint16_t>(kTypeCode);
        auto ranges = kvhex::dumpRanges(2048, 18, true);
        kvhex::markRanges(image, ranges);
        for (uint32_t a = 0; a < image.size; ++a)
            if (image.flags[a] & kvhex::kToRead) image.data[a] = camera().eeprom(a);
        kvhex::updateChecksum(image);
        EXPECT_TRUE(kvhex::writeHexFile(file, image));
        EXPECT_EQ(kvhex::loadHexFile(file, expected), 0);
    }

    // Addresses the file gives whose EEPROM byte differs from it.
    int mismatches() {
        int n = 0;
        for (uint32_t a = 0; a < expected.size; ++a)
            if ((expected.flags[a] & kvhex::kToWrite) && camera().eeprom(a) != expected.data[a]) ++n;
        return n;
    }

    // The fault of `stop` (Ctrl-C is kvctl's own), then, once the programming
    // ended, the fault cleared (and a silent camera switched off and on).
    void inject(Stop stop) {
        if (stop == Stop::Nak) camera().injectFault(kvsim::Fault::Nak, -1);
        if (stop == Stop::Silence) camera().injectFault(kvsim::Fault::Silent, -1);
    }
    void clear(Stop stop) {
        camera().injectFault(kvsim::Fault::None);
        if (stop == Stop::Silence) camera().powerOn();
    }

    // Checks that the first programming stopped half-way.
    void expectStoppedHalfWay() {
        int left = mismatches();
        EXPECT_GT(left, 20) << "the programming was not stopped half-way";
        EXPECT_LT(left, 136) << "the programming did not start";
    }

    kvtest::SimCamera1024 sim{kTypeCode, kvtest::Sim1024Options{.open = false}};
    fs::path dir;
    std::string file;
    kvhex::HexImage expected;
};

TEST(Recovery, KvctlProgrammingStoppedHalfWayCompletesTheSecondTime) {
    const Case cases[] = {
        {"the camera answers NAK", Stop::Nak},
        {"the camera falls silent", Stop::Silence},
        {"Ctrl-C twice", Stop::CtrlC},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        // A silent camera costs every wait in full: keep them short.
        Kvctl first({"-p", b.sim.port(), "--timeout-scale", c.stop == Stop::Silence ? "3" : "20", "eeprom",
                     "program", b.file});
        bool stopped = false, insisted = false;
        int status = first.finish([&] {
            // Programming goes on after the first Ctrl-C; a second one stops it.
            if (c.stop == Stop::CtrlC && stopped && !insisted &&
                first.output().find("programming cannot be interrupted") != std::string::npos) {
                insisted = true;
                kill(first.pid(), SIGINT);
            }
            if (stopped || b.camera().eepromWrites() < kHalfWay) return;
            stopped = true;
            if (c.stop == Stop::CtrlC)
                kill(first.pid(), SIGINT);
            else
                b.inject(c.stop);
        });
        ASSERT_TRUE(stopped) << first.output();
        EXPECT_EQ(status, c.stop == Stop::CtrlC ? 130 : 1) << first.output();
        b.clear(c.stop);
        if (c.stop != Stop::Silence) b.expectStoppedHalfWay();
        if (c.stop == Stop::CtrlC) {
            EXPECT_TRUE(insisted) << first.output();
            EXPECT_FALSE(b.camera().eepromWriteEnabled()) << "write access left on";
        }

        Kvctl second({"-p", b.sim.port(), "eeprom", "program", b.file});
        EXPECT_EQ(second.finish(), 0) << second.output();
        EXPECT_EQ(b.mismatches(), 0);
        EXPECT_FALSE(b.camera().eepromWriteEnabled());
    }
}

// A progress dialog that calls `step` at every report.
class SteppingShell : public kvtest::RecordingShell {
public:
    std::function<void()> step;
    int updateProgress(int percent) override {
        if (step) step();
        return kvtest::RecordingShell::updateProgress(percent);
    }
};

TEST(Recovery, KVRemoteRecoveryStoppedHalfWayCompletesTheSecondTime) {
    const Case cases[] = {
        {"the camera answers NAK", Stop::Nak},
        {"the camera falls silent", Stop::Silence},
    };
    setLogSink([](LogLevel, const std::string &) {});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        int code = -1;
        std::unique_ptr<KVCam> cam;
        {
            kvtest::TimeoutScale scale(c.stop == Stop::Silence ? "3" : "20");
            cam = KVCam::open(b.sim.port(), code, kvremote::camctlApi());
        }
        ASSERT_TRUE(cam) << code;
        kvtest::ScriptedPrompt prompt;
        prompt.files = {b.file};
        prompt.answers = {true};
        SteppingShell shell;
        bool stopped = false;
        shell.step = [&] {
            if (stopped || b.camera().eepromWrites() < kHalfWay) return;
            stopped = true;
            b.inject(c.stop);
        };
        EXPECT_LT(recoveryCommand(*cam, false, prompt, shell), 0);
        EXPECT_TRUE(stopped);
        b.clear(c.stop);
        if (c.stop != Stop::Silence) {
            b.expectStoppedHalfWay();
        } else {
            // Switched off and on: the camera is opened anew.
            cam->closePort();
            cam = KVCam::open(b.sim.port(), code, kvremote::camctlApi());
            ASSERT_TRUE(cam) << code;
        }

        prompt = {};
        prompt.files = {b.file};
        prompt.answers = {true};
        kvtest::RecordingShell plain;
        EXPECT_GT(recoveryCommand(*cam, false, prompt, plain), 0);
        EXPECT_EQ(b.mismatches(), 0);
        EXPECT_FALSE(b.camera().eepromWriteEnabled());
        cam->closePort();
    }
    setLogSink({});
}

}  // namespace
