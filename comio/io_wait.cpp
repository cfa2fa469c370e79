/*
 * Waits on a descriptor beside an eventfd wake line, so that a wait ends when the descriptor is
 * ready, when time runs out, or when another thread raises the line. waitFor is the single poll
 * loop. ReadAhead::read and readUntil hand out held bytes first, then call refill, which waits
 * through waitFor and fills the 256-byte buffer with one read(2). writeWithin writes until a write
 * finds no room, then waits on POLLOUT. The busy_ flag guards the buffer, and take, takeUntil,
 * refill and fill run only inside read or readUntil.
 */
#include "io_wait.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace comio {

// The line is non-blocking so that raise() cannot block on a full counter. If eventfd fails, fd_
// stays negative, and ok() reports that.
WakeLine::WakeLine() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeLine::~WakeLine() {
    if (fd_ >= 0) ::close(fd_);
}

// Adds 1 to the counter, and no shown code reads it back, so the line stays readable and every
// later waitFor on it returns Woken. The result of the write is dropped.
void WakeLine::raise() {
    uint64_t one = 1;
    ssize_t n = ::write(fd_, &one, sizeof one);
    (void)n;
}

// The array is rebuilt on each pass because poll writes revents into it. remainingMs is read again
// on each pass, so a retry after EINTR waits only the time that is left.
WaitResult waitFor(int fd, short events, const WakeLine &wake, const Deadline &deadline) {
    for (;;) {
        pollfd pfd[2] = {{fd, events, 0}, {wake.fd(), POLLIN, 0}};
        int r = poll(pfd, 2, deadline.remainingMs());
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return WaitResult::Failed;
        // The wake line is tested first, so a raised line wins even when fd is ready at the same
        // moment.
        if (pfd[1].revents != 0) return WaitResult::Woken;
        if (r == 0) return WaitResult::TimedOut;
        // Readiness is tested before errors, so POLLIN that arrives together with POLLHUP, with
        // bytes still waiting, counts as Ready.
        if ((pfd[0].revents & events) != 0) return WaitResult::Ready;
        if ((pfd[0].revents & POLLNVAL) != 0) return WaitResult::Failed;
        // What is left here is POLLERR or POLLHUP without the events that were asked for.
        return WaitResult::HungUp;
    }
}

// Copies min(len, held) bytes. For example, with 10 bytes held and len 4, it hands out 4 and
// leaves 6. When the buffer empties, both indices go back to 0.
int ReadAhead::take(unsigned char *buf, int len) {
    const size_t n = std::min(static_cast<size_t>(len), end_ - begin_);
    std::memcpy(buf, bytes_.data() + begin_, n);
    begin_ += n;
    if (begin_ == end_) begin_ = end_ = 0;
    return static_cast<int>(n);
}

int ReadAhead::pending() {
    // While a reader holds the flag, this returns 0 at once instead of reading begin_ and end_ as
    // they change.
    if (busy_.exchange(true, std::memory_order_acquire)) return 0;
    int n = static_cast<int>(end_ - begin_);
    busy_.store(false, std::memory_order_release);
    return n;
}

int ReadAhead::read(int fd, unsigned char *buf, int len, const WakeLine &wake, int timeoutMs) {
    // Held bytes are taken first, and fill runs only when they fall short, so a request the buffer
    // can meet makes no system call and starts no Deadline.
    if (busy_.exchange(true, std::memory_order_acquire)) return -1;
    int got = take(buf, len);
    if (got < len) got = fill(fd, buf, got, len, wake, timeoutMs);
    busy_.store(false, std::memory_order_release);
    return got;
}

// Callers reach this only with the buffer empty, which matters because the read overwrites bytes_
// from index 0. Woken and Failed both become Failed.
ReadAhead::Refill ReadAhead::refill(int fd, const WakeLine &wake, const Deadline &deadline) {
    for (;;) {
        WaitResult w = waitFor(fd, POLLIN, wake, deadline);
        if (w == WaitResult::TimedOut) return Refill::TimedOut;
        if (w == WaitResult::Woken || w == WaitResult::Failed) return Refill::Failed;
        // Ready, or a hang-up that may still leave bytes to read.
        ssize_t n = ::read(fd, bytes_.data(), bytes_.size());
        if (n > 0) {
            begin_ = 0;
            end_ = static_cast<size_t>(n);
            return Refill::Held;
        }
        // After EINTR or EAGAIN the loop goes back to waitFor with the same deadline, so the retry
        // waits only the time that is left.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // EIO, end of stream, or a hang-up with nothing left: the other side of
        // the line is gone (a removed adapter, a closed pseudo-terminal master,
        // a server that went away). Report it rather than wait for bytes that cannot come.
        return Refill::Gone;
    }
}

// One Deadline covers every refill, so timeoutMs bounds the whole call, unlike the per-arrival gap
// in readUntil. For example, with len 8 and 3 bytes held, take gives 3 and refills continue until
// 8 bytes arrive or time runs out.
int ReadAhead::fill(int fd, unsigned char *buf, int got, int len, const WakeLine &wake, int timeoutMs) {
    Deadline deadline(timeoutMs);
    while (got < len) {
        Refill r = refill(fd, wake, deadline);
        // A time-out returns the short count, which may be 0.
        if (r == Refill::TimedOut) break;
        if (r == Refill::Failed) return -1;
        // A hang-up after some bytes returns those bytes; with nothing read, it returns -1.
        if (r == Refill::Gone) return got > 0 ? got : -1;
        got += take(buf + got, len - got);
    }
    return got;
}

// Only the first min(len, held) bytes are searched. A hit at offset k takes k+1 bytes, so the
// terminator is included. For example, with "AB\nCD" held and end '\n', it takes 3 bytes and "CD"
// stays held.
int ReadAhead::takeUntil(unsigned char *buf, int len, unsigned char end, bool &ended) {
    const size_t most = std::min(static_cast<size_t>(len), end_ - begin_);
    const unsigned char *from = bytes_.data() + begin_;
    const auto *hit = static_cast<const unsigned char *>(std::memchr(from, end, most));
    ended = hit != nullptr;
    return take(buf, ended ? static_cast<int>(hit - from + 1) : static_cast<int>(most));
}

int ReadAhead::readUntil(int fd, unsigned char *buf, int len, unsigned char end, const WakeLine &wake,
                         int gapMs) {
    if (busy_.exchange(true, std::memory_order_acquire)) return -1;
    bool ended = false;
    int got = takeUntil(buf, len, end, ended);
    while (!ended && got < len) {
        // The wait starts again after every arrival: each byte is awaited gapMs.
        Refill r = refill(fd, wake, Deadline(gapMs));
        if (r == Refill::TimedOut) break;
        // A hang-up after some bytes ends the call with what was read, as a time-out does; with
        // nothing read, it fails as read() does.
        if (r == Refill::Failed || (r == Refill::Gone && got == 0)) {
            got = -1;
            break;
        }
        if (r == Refill::Gone) break;
        got += takeUntil(buf + got, len - got, end, ended);
    }
    busy_.store(false, std::memory_order_release);
    return got;
}

// The Deadline starts only at the first EAGAIN, so a write that finds room at once reads no clock.
// From then on, that one Deadline bounds all later waits together.
int writeWithin(int fd, const unsigned char *buf, int len, const WakeLine &wake, int timeoutMs, bool socket) {
    std::optional<Deadline> deadline;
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
        // Any other error ends the call, and bytes already sent are reported instead of the error.
        if (n < 0 && errno != EAGAIN) return sent > 0 ? sent : -1;
        if (!deadline) deadline.emplace(timeoutMs);
        WaitResult w = waitFor(fd, POLLOUT, wake, *deadline);
        // A time-out returns the partial count, which may be 0.
        if (w == WaitResult::TimedOut) return sent;
        // Woken, HungUp and Failed end the call here.
        if (w != WaitResult::Ready) return sent > 0 ? sent : -1;
    }
    return sent;
}

}  // namespace comio
