// Running kvctl and kvsim as child processes for the end-to-end tests: the
// program's output, its exit status, and a kvsim serving one camera.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kvctltest {

// Filled in only by Child::finish(), so status stays -1 until then. A child killed by SIGINT (2)
// reports 130, which is the status the Ctrl-C test expects.
struct Result {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

// A child process with its stdout and stderr on pipes.
class Child {
public:
    // The pipes are made before fork, so both processes hold both ends. The child wires the write
    // ends onto descriptors 1 and 2, and the parent keeps only the read ends. Throws when a pipe
    // cannot be made.
    Child(const std::string &program, const std::vector<std::string> &args) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            // dup2 comes first and the four originals are closed after it, so the child keeps no
            // pipe descriptor except its stdout and stderr.
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]);
            close(err[0]);
            close(out[1]);
            close(err[1]);
            // argv[0] is the program path itself, followed by args, and execv needs the null
            // pointer as terminator.
            std::vector<char *> argv{const_cast<char *>(program.c_str())};
            for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // Reached only when execv fails. _exit leaves the stdio buffers and exit handlers
            // copied by fork alone, and 127 is then the status finish() reports.
            _exit(127);
        }
        // The parent must drop its copies of the write ends. Otherwise read() on the pipes never
        // returns 0 after the child exits, and finish() would wait for its poll timeout.
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    // A child that finish() has not reaped is killed and waited for, so a failing ASSERT leaves no
    // kvctl or kvsim behind. After finish(), pid_ is -1 and only the descriptors are closed.
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
        if (err_ >= 0) close(err_);
    }
    pid_t pid() const { return pid_; }

    // One line of stdout (without the newline), waiting up to timeoutMs.
    std::string readLine(int timeoutMs) {
        std::string line;
        char c;
        // Reads one byte at a time so nothing after the newline is taken from the pipe. The
        // timeout applies to each byte, not to the whole line. A timeout, an error or end-of-file
        // returns what was collected so far, so an empty string means nothing arrived.
        while (true) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0 || read(out_, &c, 1) != 1) return line;
            if (c == '\n') return line;
            line += c;
        }
    }

    // Reads stderr until it holds `text`; false when it does not within
    // timeoutMs. What was read is kept for finish().
    bool waitForErr(const std::string &text, int timeoutMs) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Searches the whole accumulated text, so a match split across two reads is still found.
        // The time left is recomputed on each pass, so the total wait stays within timeoutMs.
        while (errSoFar_.find(text) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{err_, POLLIN, 0};
            char buf[256];
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            ssize_t n = read(err_, buf, sizeof buf);
            // End-of-file or a read error means the child closed stderr, so the text can no longer
            // arrive.
            if (n <= 0) return false;
            errSoFar_.append(buf, static_cast<size_t>(n));
        }
        return true;
    }

    // Collects the rest of both streams and the exit status.
    Result finish() {
        Result r;
        // Starts from what waitForErr() already consumed, so the Result holds the full stderr
        // stream.
        r.err = errSoFar_;
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        int open = 2;
        // Both pipes are polled together, so a child that fills one pipe while the other is being
        // read does not stall. A pipe is done at end-of-file; its fd is then set to -1, which poll
        // ignores.
        while (open > 0) {
            // A poll timeout of 60 s or a poll error stops the collecting, but the waitpid below
            // still blocks until the child exits.
            if (poll(fds, 2, 60000) <= 0) break;
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || fds[i].revents == 0) continue;
                char buf[4096];
                ssize_t n = read(fds[i].fd, buf, sizeof buf);
                if (n <= 0) {
                    fds[i].fd = -1;
                    --open;
                } else {
                    (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
                }
            }
        }
        int ws = 0;
        waitpid(pid_, &ws, 0);
        // Marks the child as reaped, so the destructor neither signals it nor waits for it again.
        pid_ = -1;
        // For example, exit(2) gives 2, and death by SIGINT (2) gives 128 + 2 = 130.
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
        return r;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::string errSoFar_;
};

// The temporary Child is finished before it is destroyed, so the call blocks until kvctl exits and
// returns its full output.
inline Result kvctl(const std::vector<std::string> &args) { return Child(KVCTL_PATH, args).finish(); }

inline std::string describe(const Result &r) {
    // Used as the message of failed expectations, so a failure shows the status and both streams
    // in full.
    return "status " + std::to_string(r.status) + "\n--- stdout\n" + r.out + "--- stderr\n" + r.err;
}

// getline splits on newlines: a final newline adds no empty entry, while an empty line inside the
// text does.
inline std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// A file that cannot be opened gives an empty string rather than an error.
inline std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pid keeps concurrent runs of the test binary apart, and TMPDIR is used when it is set. For
// example, name "a.txt" under pid 123 gives /tmp/kvctl_test_123_a.txt.
inline std::string tempPath(const std::string &name) {
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/kvctl_test_" + std::to_string(getpid()) + "_" + name;
}

// A kvsim process started with its own options.
struct Kvsim {
    // The first line kvsim prints is taken as its port. It stays empty if nothing arrives within
    // 10 s, which callers check.
    explicit Kvsim(std::vector<std::string> args) : child(KVSIM_PATH, args) { port = child.readLine(10000); }
    ~Kvsim() {
        // SIGTERM, then finish(), so the process has exited before the destructor returns.
        kill(child.pid(), SIGTERM);
        child.finish();
    }
    Child child;
    std::string port;
};

}  // namespace kvctltest
