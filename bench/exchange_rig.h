// Exchange cost against a separate kvsim process: the library's exchange and the
// raw floor (write, poll, read on the same pseudo-terminal) timed alternately in
// one run, so both see the same machine load; medians give the ratio.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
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
    double libUs = 0, rawUs = 0;
    double ratio() const { return libUs / rawUs; }
};

inline double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Times `lib` and `raw` alternately in batches of `batch`, `count` times each
// after a warm-up; false from either stops the run with a message. With
// `skipFirst`, the first library exchange of each batch is not counted (it may
// first have to find its footing on a line the raw side used).
inline Result compare(int count, int batch, bool skipFirst, const std::function<bool()> &lib,
                      const std::function<bool()> &raw) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> libTimes, rawTimes;
    const int warmUp = 200;
    for (int done = 0; done < count + warmUp; done += batch) {
        for (int i = 0; i < batch; ++i) {
            auto t0 = Clock::now();
            if (!raw()) KvsimProcess::fail("raw exchange failed");
            auto t1 = Clock::now();
            if (done >= warmUp) rawTimes.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        for (int i = 0; i < batch; ++i) {
            auto t0 = Clock::now();
            if (!lib()) KvsimProcess::fail("library exchange failed");
            auto t1 = Clock::now();
            if (done >= warmUp && !(skipFirst && i == 0))
                libTimes.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
    }
    return {median(libTimes), median(rawTimes)};
}

inline int countFromArgs(int argc, char **argv, int fallback) {
    return argc > 1 ? std::max(100, std::atoi(argv[1])) : fallback;
}

}  // namespace bench
