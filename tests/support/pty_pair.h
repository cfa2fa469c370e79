// A pseudo-terminal pair for tests: the master side plays the device, the slave
// path is what the code under test opens as a serial port.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace kvtest {

class PtyPair {
public:
    PtyPair() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            throw std::runtime_error("cannot create a pseudo-terminal");
        char name[128];
        if (ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("ptsname_r failed");
        slavePath_ = name;
        // Raw on the master side too, so the device sees exactly what was sent.
        termios tio{};
        tcgetattr(master_, &tio);
        cfmakeraw(&tio);
        tcsetattr(master_, TCSANOW, &tio);
    }
    ~PtyPair() { closeMaster(); }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    const std::string &slavePath() const { return slavePath_; }
    int master() const { return master_; }

    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    void send(const std::vector<unsigned char> &bytes) {
        size_t off = 0;
        while (off < bytes.size()) {
            ssize_t n = ::write(master_, bytes.data() + off, bytes.size() - off);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw std::runtime_error("write to pty master failed");
            off += static_cast<size_t>(n);
        }
    }

    // Reads what arrives at the master within timeoutMs (up to `max` bytes).
    std::vector<unsigned char> receive(size_t max, int timeoutMs) {
        std::vector<unsigned char> out;
        while (out.size() < max) {
            pollfd pfd{master_, POLLIN, 0};
            if (poll(&pfd, 1, timeoutMs) <= 0) break;
            unsigned char buf[256];
            ssize_t n = ::read(master_, buf, std::min(sizeof buf, max - out.size()));
            if (n <= 0) break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }

private:
    int master_ = -1;
    std::string slavePath_;
};

// Renders bytes as "0x40 0x83 0xca" for failure messages.
inline std::string hex(const std::vector<unsigned char> &bytes) {
    std::string s;
    char b[8];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%s0x%02x", s.empty() ? "" : " ", c);
        s += b;
    }
    return s.empty() ? "(none)" : s;
}

}  // namespace kvtest
