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
};

inline double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Times `lib` and `raw` in `rounds` rounds of `count` / `rounds` exchanges each,
// after a warm-up; within a round the two take turns in batches of `batch`, so
// both see the same machine load. Each round gives the ratio of its medians;
// the result is the median of those. With batches of more than one, the first
// exchange of every batch is left out on both sides: it follows the other
// side's code and finds the caches cold. False from either stops the run with
// a message.
inline Result compare(int count, int rounds, int batch, const std::function<bool()> &lib,
                      const std::function<bool()> &raw) {
    using Clock = std::chrono::steady_clock;
    auto timed = [](const std::function<bool()> &exchange, const char *what) {
        auto t0 = Clock::now();
        if (!exchange()) KvsimProcess::fail(std::string(what) + " exchange failed");
        return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    };
    for (int i = 0; i < 200; ++i) {
        timed(raw, "raw");
        timed(lib, "library");
    }
    std::vector<double> allLib, allRaw, ratios;
    const int perRound = std::max(batch, count / rounds);
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> libTimes, rawTimes;
        for (int done = 0; done < perRound; done += batch) {
            for (int i = 0; i < batch; ++i) {
                double us = timed(raw, "raw");
                if (batch == 1 || i > 0) rawTimes.push_back(us);
            }
            for (int i = 0; i < batch; ++i) {
                double us = timed(lib, "library");
                if (batch == 1 || i > 0) libTimes.push_back(us);
            }
        }
        ratios.push_back(median(libTimes) / median(rawTimes));
        allLib.insert(allLib.end(), libTimes.begin(), libTimes.end());
        allRaw.insert(allRaw.end(), rawTimes.begin(), rawTimes.end());
    }
    return {median(allLib), median(allRaw), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
            *std::max_element(ratios.begin(), ratios.end())};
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
    std::printf("%s (separate kvsim process, %d exchanges each in %d rounds, load %.2f): %.3f "
                "(rounds %.3f to %.3f; %.1f us / %.1f us)\n",
                what, count, rounds, loadAverage(), r.ratio, r.lowest, r.highest, r.libUs, r.rawUs);
}

// Median microseconds of `count` kvReadReg calls of `reg` on a camera opened for them.
inline double cBatch(const std::string &port, int reg, int count) {
    void *h = nullptr;
    if (int r = kvOpenCamera(port.c_str(), &h); r < 0) KvsimProcess::fail(kvGetErrorString(r));
    std::vector<double> t;
    for (int i = 0; i < count; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        if (kvReadReg(h, reg) < 0) KvsimProcess::fail("kvReadReg failed");
        t.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    kvCloseCamera(h);
    return median(t);
}

// The same through kvcam's readRegister in a Python process; negative when
// Python or the module is missing. `prologue` runs first (Python lines), and
// `epilogue` ends the script after the median is printed.
inline double pythonBatch(const std::string &port, int reg, int count, const std::string &environment,
                          const std::string &prologue, const std::string &epilogue) {
#ifdef KVCAM_DIR
    const std::string script =
        "import sys, time, statistics\n" + prologue + "sys.path.insert(0, '" KVCAM_DIR "'); import kvcam\n"
        "cam = kvcam.open('" + port + "'); t = []\n"
        "for i in range(" + std::to_string(count) + "):\n"
        "    t0 = time.perf_counter(); cam.readRegister(" + std::to_string(reg) + "); "
        "t.append((time.perf_counter() - t0) * 1e6)\n"
        "print(statistics.median(t), flush=True)\n" + epilogue;
    const std::string command = environment + " python3 -c \"" + script + "\" 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE *)> p(popen(command.c_str(), "r"), pclose);
    double us = -1;
    if (p && std::fscanf(p.get(), "%lf", &us) == 1) return us;
#else
    (void)port;
    (void)reg;
    (void)count;
    (void)environment;
    (void)prologue;
    (void)epilogue;
#endif
    return -1;
}

// kvcam's readRegister beside the C kvReadReg, in alternating batches on the
// same kvsim process (the port opens for one of them at a time); prints the
// per-call overhead. Each round pairs a C batch with the Python batch right
// after it, and the medians of the rounds' ratios and differences are given,
// so a load that changes between rounds falls on both sides of a pair.
inline void comparePython(const std::string &port, int reg, int count, const std::string &environment,
                          const std::string &prologue, const std::string &epilogue) {
    std::vector<double> c, py, ratios, extra;
    constexpr int kRounds = 15;
    for (int round = 0; round < kRounds; ++round) {
        c.push_back(cBatch(port, reg, count / kRounds));
        double p = pythonBatch(port, reg, count / kRounds, environment, prologue, epilogue);
        if (p < 0) {
            std::printf("kvcam: not measured (python3 or the kvcam module missing)\n");
            return;
        }
        py.push_back(p);
        ratios.push_back(p / c.back());
        extra.push_back(p - c.back());
    }
    std::printf("kvcam readRegister / C kvReadReg (%d paired rounds, same kvsim process, load %.2f): %.3f "
                "(rounds %.3f to %.3f; %.1f us / %.1f us; %.2f us per call)\n",
                kRounds, loadAverage(), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), median(py), median(c), median(extra));
}

inline int countFromArgs(int argc, char **argv, int fallback) {
    return argc > 1 ? std::max(100, std::atoi(argv[1])) : fallback;
}

}  // namespace bench
