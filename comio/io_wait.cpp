#include "io_wait.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace comio {

WakeLine::WakeLine() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeLine::~WakeLine() {
    if (fd_ >= 0) ::close(fd_);
}

void WakeLine::raise() {
    uint64_t one = 1;
    ssize_t n = ::write(fd_, &one, sizeof one);
    (void)n;
}

WaitResult waitFor(int fd, short events, const WakeLine &wake, const Deadline &deadline) {
    for (;;) {
        pollfd pfd[2] = {{fd, events, 0}, {wake.fd(), POLLIN, 0}};
        int r = poll(pfd, 2, deadline.remainingMs());
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return WaitResult::Failed;
        if (pfd[1].revents != 0) return WaitResult::Woken;
        if (r == 0) return WaitResult::TimedOut;
        if ((pfd[0].revents & events) != 0) return WaitResult::Ready;
        if ((pfd[0].revents & POLLNVAL) != 0) return WaitResult::Failed;
        return WaitResult::HungUp;
    }
}

int ReadAhead::take(unsigned char *buf, int len) {
    const size_t n = std::min(static_cast<size_t>(len), end_ - begin_);
    std::memcpy(buf, bytes_.data() + begin_, n);
    begin_ += n;
    if (begin_ == end_) begin_ = end_ = 0;
    return static_cast<int>(n);
}

int ReadAhead::pending() {
    if (busy_.exchange(true, std::memory_order_acquire)) return 0;
    int n = static_cast<int>(end_ - begin_);
    busy_.store(false, std::memory_order_release);
    return n;
}

int ReadAhead::read(int fd, unsigned char *buf, int len, const WakeLine &wake, int timeoutMs) {
    if (busy_.exchange(true, std::memory_order_acquire)) return -1;
    int got = take(buf, len);
    if (got < len) got = fill(fd, buf, got, len, wake, timeoutMs);
    busy_.store(false, std::memory_order_release);
    return got;
}

int ReadAhead::fill(int fd, unsigned char *buf, int got, int len, const WakeLine &wake, int timeoutMs) {
    Deadline deadline(timeoutMs);
    while (got < len) {
        WaitResult w = waitFor(fd, POLLIN, wake, deadline);
        if (w == WaitResult::TimedOut) break;
        if (w == WaitResult::Woken || w == WaitResult::Failed) return -1;
        // Ready, or a hang-up that may still leave bytes to read.
        ssize_t n = ::read(fd, bytes_.data(), bytes_.size());
        if (n > 0) {
            begin_ = 0;
            end_ = static_cast<size_t>(n);
            got += take(buf + got, len - got);
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // EIO, end of stream, or a hang-up with nothing left: the other side of
        // the line is gone (a removed adapter, a closed pseudo-terminal master,
        // a server that went away). Report it rather than wait for bytes that cannot come.
        return got > 0 ? got : -1;
    }
    return got;
}

int writeWithin(int fd, const unsigned char *buf, int len, const WakeLine &wake, const Deadline &deadline,
                bool socket) {
    int sent = 0;
    while (sent < len) {
        // A socket whose peer has gone must fail the write, not raise SIGPIPE in the caller's process.
        ssize_t n = socket ? ::send(fd, buf + sent, static_cast<size_t>(len - sent), MSG_NOSIGNAL)
                           : ::write(fd, buf + sent, static_cast<size_t>(len - sent));
        if (n > 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return sent > 0 ? sent : -1;
        WaitResult w = waitFor(fd, POLLOUT, wake, deadline);
        if (w == WaitResult::TimedOut) return sent;
        if (w != WaitResult::Ready) return sent > 0 ? sent : -1;
    }
    return sent;
}

}  // namespace comio
