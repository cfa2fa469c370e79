// Waiting on a descriptor with a wake-up line beside it, so that closing a port
// ends a wait that another thread has in progress.
#pragma once

#include "deadline.h"

#include <array>
#include <cstddef>
#include <mutex>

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
    // Reads up to `len` bytes within the deadline, waiting before each read(2).
    // Returns the count (short when the time ran out), or -1 on a failure, a
    // hang-up with nothing read, or a raised wake line.
    int read(int fd, unsigned char *buf, int len, const WakeLine &wake, const Deadline &deadline);

    // Bytes held from an earlier read(2) that no call has taken yet.
    int pending() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(end_ - begin_);
    }

private:
    int take(unsigned char *buf, int len);

    std::mutex mutex_;  // one reader at a time; callers never contend for it
    std::array<unsigned char, 256> bytes_{};
    size_t begin_ = 0;
    size_t end_ = 0;
};

// Writes `len` bytes, waiting for room within the deadline. Returns the count
// sent, or -1 when nothing could be sent. `socket` sends without SIGPIPE.
int writeWithin(int fd, const unsigned char *buf, int len, const WakeLine &wake, const Deadline &deadline,
                bool socket = false);

}  // namespace comio
