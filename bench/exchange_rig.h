// Exchange cost against a separate kvsim process: the library's exchange and the
// raw floor (write, poll, read on the same pseudo-terminal) timed alternately in
// one run, so both see the same machine load; medians give the ratio.
#pragma once

#include "camctl.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace bench {

// kvsim in a process of its own; the first line it prints is the port.
class KvsimProcess {
public:
    explicit KvsimProcess(const std::vector<std::string> &args) {
        int out[2];
        if (pipe(out) != 0) fail("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::vector<char *> argv{const_cast<char *>(KVSIM_PATH)};
            for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(KVSIM_PATH, argv.data());
            _exit(127);
        }
        close(out[1]);
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') port_ += c;
        close(out[0]);
        if (port_.empty()) fail("kvsim printed no port");
    }
    ~KvsimProcess() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string &port() const { return port_; }

    [[noreturn]] static void fail(const std::string &what) {
        std::fprintf(stderr, "bench: %s\n", what.c_str());
        std::exit(1);
    }

private:
    pid_t pid_ = -1;
    std::string port_;
};

// The raw floor: the pseudo-terminal opened directly, raw, non-blocking.
class RawLine {
public:
    explicit RawLine(const std::string &path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) KvsimProcess::fail("cannot open " + path);
        termios tio{};
        tcgetattr(fd_, &tio);
        cfmakeraw(&tio);
        tcsetattr(fd_, TCSANOW, &tio);
    }
    ~RawLine() { ::close(fd_); }
    bool write(const void *bytes, size_t n) { return ::write(fd_, bytes, n) == static_cast<ssize_t>(n); }
    // Waits for bytes and reads what came; 0 on time-out or failure.
    size_t read(unsigned char *buf, size_t max) {
        pollfd pfd{fd_, POLLIN, 0};
        if (poll(&pfd, 1, 1000) != 1) return 0;
        ssize_t n = ::read(fd_, buf, max);
        return n > 0 ? static_cast<size_t>(n) : 0;
    }

private:
    int fd_ = -1;
};

struct Result {
    double libUs = 0, rawUs = 0;      // medians over all rounds
    double ratio = 0;                 // median of the rounds' ratios
    double lowest = 0, highest = 0;   // the rounds' lowest and highest ratio
    double extraUs = 0;               // median of the rounds' differences
    double libCpuUs = 0, rawCpuUs = 0;  // medians of the CPU time in the calling thread
};

inline double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The microseconds each exchange of a batch took: on the clock, and of CPU
// time in the calling thread (its own work and system calls, without the
// waits, so it does not depend on how the machine schedules the processes).
struct Times {
    std::vector<double> wall, cpu;
};

// One batch of exchanges of one side.
using Batch = std::function<Times()>;

inline double threadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// `batch` timed calls of `exchange`; false from it stops the run with a message.
inline Batch timedBatch(const std::function<bool()> &exchange, std::string what, int batch) {
    return [exchange, what, batch] {
        Times times;
        for (int i = 0; i < batch; ++i) {
            const double c0 = threadCpuUs();
            auto t0 = std::chrono::steady_clock::now();
            if (!exchange()) KvsimProcess::fail(what + " exchange failed");
            times.wall.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            times.cpu.push_back(threadCpuUs() - c0);
        }
        return times;
    };
}

// Runs `lib` and `raw` batches by turns in `rounds` rounds of about `count` /
// `rounds` exchanges each, after a warm-up, so both see the same machine load.
// Each round gives the ratio of its medians; the result is the median of
// those. With batches of more than one, the first exchange of every batch is
// left out on both sides: it follows the other side's code and finds the
// caches cold.
inline Result compareBatches(int count, int rounds, int batch, const Batch &lib, const Batch &raw) {
    for (int i = 0; i < std::max(1, 200 / batch); ++i) {
        raw();
        lib();
    }
    const size_t skip = batch > 1 ? 1 : 0;
    auto keep = [skip](std::vector<double> &to, const std::vector<double> &from) {
        to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(std::min(skip, from.size())), from.end());
    };
    std::vector<double> allLib, allRaw, ratios, extra, libCpu, rawCpu;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> libTimes, rawTimes;
        for (int done = 0; done < std::max(batch, count / rounds); done += batch) {
            Times r = raw();
            keep(rawTimes, r.wall);
            keep(rawCpu, r.cpu);
            Times l = lib();
            keep(libTimes, l.wall);
            keep(libCpu, l.cpu);
        }
        if (libTimes.empty() || rawTimes.empty()) KvsimProcess::fail("a batch brought no times");
        ratios.push_back(median(libTimes) / median(rawTimes));
        extra.push_back(median(libTimes) - median(rawTimes));
        allLib.insert(allLib.end(), libTimes.begin(), libTimes.end());
        allRaw.insert(allRaw.end(), rawTimes.begin(), rawTimes.end());
    }
    if (libCpu.empty() || rawCpu.empty()) KvsimProcess::fail("a batch brought no CPU times");
    return {median(allLib), median(allRaw), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
            *std::max_element(ratios.begin(), ratios.end()), median(extra), median(libCpu), median(rawCpu)};
}

// compareBatches of single calls.
inline Result compare(int count, int rounds, int batch, const std::function<bool()> &lib,
                      const std::function<bool()> &raw) {
    return compareBatches(count, rounds, batch, timedBatch(lib, "library", batch), timedBatch(raw, "raw", batch));
}

// The load average of the last minute, as /proc/loadavg gives it; -1 when unknown.
inline double loadAverage() {
    double load = -1;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    return load;
}

inline void report(const char *what, int count, int rounds, const Result &r) {
    std::printf("%s (%d exchanges each in %d rounds, load %.2f): %.3f (rounds %.3f to %.3f; %.1f us / %.1f us; "
                "CPU %.2f us / %.2f us)\n",
                what, count, rounds, loadAverage(), r.ratio, r.lowest, r.highest, r.libUs, r.rawUs, r.libCpuUs,
                r.rawCpuUs);
}

// kvcam in a Python process of its own, timing readRegister in batches when
// asked: a "g" on its input runs one batch and answers with the batch's times
// on a line (clock and CPU microseconds of each call); end of input ends it.
class PythonPeer {
public:
    // `environment`: NAME=VALUE settings for the process; `prologue` runs before
    // kvcam is imported, `epilogue` after the last batch (Python lines).
    PythonPeer(const std::string &port, int reg, int batch, const std::vector<std::string> &environment,
               const std::string &prologue, const std::string &epilogue) {
#ifdef KVCAM_DIR
        const std::string script =
            "import sys, time\n" + prologue + "sys.path.insert(0, '" KVCAM_DIR "'); import kvcam\n"
            "cam = kvcam.open('" + port + "'); clock = time.perf_counter_ns; cpu = time.thread_time_ns\n"
            "reg = " + std::to_string(reg) + "\n"
            "while sys.stdin.readline() == 'g\\n':\n"
            "    t = []\n"
            "    for i in range(" + std::to_string(batch) + "):\n"
            "        c0 = cpu(); t0 = clock(); cam.readRegister(reg); t1 = clock(); c1 = cpu()\n"
            "        t.append('%.3f %.3f' % ((t1 - t0) / 1e3, (c1 - c0) / 1e3))\n"
            "    print(' '.join(t), flush=True)\n" + epilogue;
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) KvsimProcess::fail("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
            for (const auto &e : environment) putenv(const_cast<char *>(e.c_str()));
            execlp("python3", "python3", "-c", script.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        in_ = fdopen(fromChild[0], "r");
        out_ = fdopen(toChild[1], "w");
#else
        (void)port, (void)reg, (void)batch, (void)environment, (void)prologue, (void)epilogue;
#endif
    }
    ~PythonPeer() {
        if (out_ != nullptr) std::fclose(out_);
        if (in_ != nullptr) std::fclose(in_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    PythonPeer(const PythonPeer &) = delete;
    PythonPeer &operator=(const PythonPeer &) = delete;

    // One batch's times; empty when Python, the module or the camera failed.
    Times batch() {
        Times times;
        if (in_ == nullptr || out_ == nullptr) return times;
        std::fputs("g\n", out_);
        std::fflush(out_);
        char line[8192];
        if (std::fgets(line, sizeof line, in_) == nullptr) return times;
        char *p = line, *end = nullptr;
        for (double us = std::strtod(p, &end); end != p; us = std::strtod(p, &end)) {
            (times.wall.size() == times.cpu.size() ? times.wall : times.cpu).push_back(us);
            p = end;
        }
        if (times.wall.size() != times.cpu.size()) return {};
        return times;
    }

private:
    pid_t pid_ = -1;
    FILE *in_ = nullptr;
    FILE *out_ = nullptr;
};

// kvcam's readRegister against the C kvReadReg of the same register, batch by
// batch in turns: C on the open camera `h`, Python on a camera of the same
// model served by a second kvsim process (`port`), so neither has to give up
// its port. Prints the per-call overhead of kvcam as CPU time in the calling
// thread: the clock times of two pairs of processes can differ by half as the
// machine happens to schedule them, which says nothing of either caller's work.
inline void comparePython(void *h, const std::string &port, int reg, int count,
                          const std::vector<std::string> &environment, const std::string &prologue,
                          const std::string &epilogue) {
    constexpr int kBatch = 20, kRounds = 9;
    PythonPeer python(port, reg, kBatch, environment, prologue, epilogue);
    if (python.batch().wall.empty()) {
        std::printf("kvcam: not measured (python3, the kvcam module or its camera failed)\n");
        return;
    }
    Batch c = timedBatch([h, reg] { return kvReadReg(h, reg) >= 0; }, "C kvReadReg", kBatch);
    Batch py = [&python] {
        Times times = python.batch();
        if (times.wall.empty()) KvsimProcess::fail("kvcam readRegister failed");
        return times;
    };
    Result r = compareBatches(count, kRounds, kBatch, py, c);
    std::printf("kvcam readRegister / C kvReadReg (%d calls each in %d rounds, load %.2f): CPU %.2f us more per "
                "call (%.2f us / %.2f us); clock %.3f (rounds %.3f to %.3f; %.1f us / %.1f us)\n",
                count, kRounds, loadAverage(), r.libCpuUs - r.rawCpuUs, r.libCpuUs, r.rawCpuUs, r.ratio, r.lowest,
                r.highest, r.libUs, r.rawUs);
}

inline int countFromArgs(int argc, char **argv, int fallback) {
    return argc > 1 ? std::max(100, std::atoi(argv[1])) : fallback;
}

}  // namespace bench
