// Sending a reply through a non-blocking descriptor without losing the stop
// request: a full descriptor is waited on together with the server's wake pipe.
#pragma once

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <span>
#include <sys/types.h>

namespace kvsim {

// Sends all of `bytes` with `sendSome` (a write(2)-like call on `fd`). Gives up
// when the wake pipe `wakeFd` becomes readable (the server stops: the reply is
// dropped) or the peer is gone (the reply is lost like on a cut line).
template <typename SendSome>
void sendAll(int fd, int wakeFd, std::span<const uint8_t> bytes, SendSome sendSome) {
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = sendSome(bytes.data() + off, bytes.size() - off);
        if (n > 0) {
            off += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd pfds[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
            if (poll(pfds, 2, -1) < 0 && errno != EINTR) return;
            if (pfds[1].revents != 0) return;
            continue;
        }
        return;
    }
}

}  // namespace kvsim
