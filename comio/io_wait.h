// Waiting on a descriptor with a wake-up line beside it, so that closing a port
// ends a wait that another thread has in progress.
#pragma once

#include "deadline.h"

#include <array>
#include <cstddef>
#include <atomic>

namespace comio {

// An eventfd that, once raised, stays raised: every wait on it ends at once.
class WakeLine {
public:
    WakeLine();
    ~WakeLine();
    WakeLine(const WakeLine &) = delete;
    WakeLine &operator=(const WakeLine &) = delete;
    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void raise();

private:
    int fd_ = -1;
};

enum class WaitResult { Ready, TimedOut, HungUp, Woken, Failed };

// Waits until `fd` has `events` (POLLIN or POLLOUT), the deadline passes or the
// wake line is raised. Retries on EINTR with the time left.
WaitResult waitFor(int fd, short events, const WakeLine &wake, const Deadline &deadline);

// The input side of a descriptor. Each read(2) takes whatever has arrived, and
// bytes beyond the count asked for are handed out first by the next call: the
// text protocol reads its replies one byte per call, and a system call per byte
// would cost more than the exchange itself.
class ReadAhead {
public:
    // Reads up to `len` bytes within `timeoutMs`, waiting before each read(2).
    // Returns the count (short when the time ran out), or -1 on a failure, a
    // hang-up with nothing read, a raised wake line, or another read of the same
    // port in progress on another thread. Bytes already held are handed out
    // without a system call or a clock reading.
    int read(int fd, unsigned char *buf, int len, const WakeLine &wake, int timeoutMs);

    // Reads up to and including the byte `end`, at most `len` bytes, waiting up
    // to gapMs for each arrival; bytes after `end` stay held. Returns the count
    // (short when a wait ran out), or -1 as read() does. Held bytes are searched
    // and handed out in one piece.
    int readUntil(int fd, unsigned char *buf, int len, unsigned char end, const WakeLine &wake, int gapMs);

    // Bytes held from an earlier read(2) that no call has taken yet (0 while a
    // read is in progress on another thread).
    int pending();

private:
    // What one wait and read(2) into the empty buffer gave: bytes held, the
    // deadline passed, a failure (a wake, a failed poll), or the other side gone.
    enum class Refill { Held, TimedOut, Failed, Gone };

    int take(unsigned char *buf, int len);
    int takeUntil(unsigned char *buf, int len, unsigned char end, bool &ended);
    Refill refill(int fd, const WakeLine &wake, const Deadline &deadline);
    int fill(int fd, unsigned char *buf, int got, int len, const WakeLine &wake, int timeoutMs);

    // One reader at a time. A second one fails at once instead of waiting: each
    // camera runs one exchange at a time, and a lock taken on every byte of a
    // reply would cost more than the byte.
    std::atomic<bool> busy_{false};
    std::array<unsigned char, 256> bytes_{};
    size_t begin_ = 0;
    size_t end_ = 0;
};

// Writes `len` bytes, waiting for room up to timeoutMs in all. Returns the
// count sent, or -1 when nothing could be sent. `socket` sends without SIGPIPE.
// The clock is read only when a write finds no room.
int writeWithin(int fd, const unsigned char *buf, int len, const WakeLine &wake, int timeoutMs,
                bool socket = false);

}  // namespace comio
