/*
 * Serves a device to one TCP client at a time on the loopback address. The constructor binds and
 * listens, reads back the port it got and makes a non-blocking wake pipe, then starts serve().
 * serve() accepts a client, hands it to serveClient() until it leaves, closes it and accepts the
 * next. Both loops poll their socket together with the wake pipe. stop() sets stopped_ and writes
 * a byte so either loop returns. dropClient() sets dropRequested_ and writes a byte, so only
 * serveClient() returns while listening goes on.
 */
#include "tcp_server.h"

#include "send_all.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace kvsim {
namespace {

[[noreturn]] void fail(const std::string &what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Replies go out whole; a client that stops reading holds the server only until
// the stop request or the drop of the client.
class SocketOutput : public Output {
public:
    SocketOutput(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}
    void send(std::span<const uint8_t> bytes) override {
        sendAll(fd_, wakeFd_, bytes, [this](const uint8_t *data, size_t size) {
            // MSG_NOSIGNAL turns a vanished client into an error return instead of SIGPIPE.
            // MSG_DONTWAIT gives EAGAIN on a full socket buffer, so sendAll waits in poll, where
            // the wake pipe can still end it.
            return ::send(fd_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        });
    }

private:
    int fd_;
    int wakeFd_;
};

}  // namespace

TcpServer::TcpServer(Device &device, int port) : device_(device) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) fail("socket");
    int one = 1;
    // Lets a restarted server bind the port again while old connections to it are still closing.
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof addr;
    // getsockname reads back the address actually bound, so with port 0 port_ gets the port the
    // kernel chose rather than 0.
    if (bind(listen_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(listen_, 4) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        // errno is saved across close() because fail() formats it into the message.
        int e = errno;
        ::close(listen_);
        errno = e;
        fail("listen on 127.0.0.1:" + std::to_string(port));
    }
    port_ = ntohs(addr.sin_port);
    int pipeFds[2];
    // The non-blocking read end lets drainWake's loop stop with EAGAIN once the pipe is empty
    // instead of blocking.
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(listen_);
        fail("pipe");
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    thread_ = std::thread([this] { serve(); });
}

TcpServer::~TcpServer() { stop(); }

void TcpServer::drainWake() {
    char c;
    while (::read(wakeRead_, &c, 1) > 0) {
    }
}

void TcpServer::serve() {
    for (;;) {
        pollfd pfds[2] = {{listen_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (poll(pfds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // A wake byte with no client connected is either a stop, which ends the thread, or a drop
        // that has no one to drop. The drop is cleared so that the next client is not cut off as
        // soon as it arrives.
        if (pfds[1].revents != 0) {
            if (stopped_) return;
            drainWake();
            dropRequested_ = false;  // no client to drop
            continue;
        }
        int client = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept is simply retried on the next poll.
        if (client < 0) continue;
        int one = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        serveClient(client);
        ::close(client);
        // serveClient() returns on a stop without draining the pipe, so this check ends the thread
        // instead of accepting again.
        if (stopped_) return;
    }
}

void TcpServer::serveClient(int client) {
    SocketOutput out(client, wakeRead_);
    uint8_t buf[256];
    for (;;) {
        pollfd pfds[2] = {{client, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (poll(pfds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (pfds[1].revents != 0) {
            if (stopped_) return;
            drainWake();
            // The exchange reads and clears the request in one step. A wake byte whose drop was
            // already consumed just goes back to serving.
            if (dropRequested_.exchange(false)) return;
            continue;
        }
        ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // recv returning 0 is the client closing its end; any other error also ends this client.
        if (n <= 0) return;  // the client left
        for (ssize_t i = 0; i < n; ++i) device_.receive(buf[i], out);
    }
}

void TcpServer::dropClient() {
    // The flag is set before the byte is written, so the thread that wakes on the byte already
    // sees the request.
    dropRequested_ = true;
    const char c = 'd';
    (void)!::write(wakeWrite_, &c, 1);
}

void TcpServer::stop() {
    if (stopped_.exchange(true)) return;
    const char c = 'x';
    if (wakeWrite_ >= 0) (void)!::write(wakeWrite_, &c, 1);
    // Sockets are closed only after the join, so neither loop is still polling them.
    if (thread_.joinable()) thread_.join();
    for (int *fd : {&wakeRead_, &wakeWrite_, &listen_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

}  // namespace kvsim
