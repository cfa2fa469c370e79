// Waiting on a descriptor with a wake-up line beside it, so that closing a port
// ends a wait that another thread has in progress.
#pragma once

#include "deadline.h"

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

// Reads up to `len` bytes within the deadline, waiting before each read. Returns
// the count (short when the time ran out), or -1 on a failure, a hang-up with
// nothing read, or a raised wake line.
int readWithin(int fd, unsigned char *buf, int len, const WakeLine &wake, const Deadline &deadline);

// Writes `len` bytes, waiting for room within the deadline. Returns the count
// sent, or -1 when nothing could be sent. `socket` sends without SIGPIPE.
int writeWithin(int fd, const unsigned char *buf, int len, const WakeLine &wake, const Deadline &deadline,
                bool socket = false);

}  // namespace comio
