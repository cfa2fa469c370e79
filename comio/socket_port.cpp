// Network serial ports: the bytes of the camera line travel on one TCP connection.
#include "socket_port.h"

#include "descriptor_port.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace comio {
namespace {

constexpr int kDefaultConnectTimeoutMs = 3000;

// An unset, empty or non-positive value gives 3000. atoi reads a leading number, so "500ms" gives
// 500.
int connectTimeoutMs() {
    const char *env = std::getenv("COMIO_CONNECT_TIMEOUT_MS");
    if (env == nullptr || *env == '\0') return kDefaultConnectTimeoutMs;
    int v = std::atoi(env);
    return v > 0 ? v : kDefaultConnectTimeoutMs;
}

// A non-blocking connect that gives up when the deadline passes.
int connectWithin(const addrinfo &ai, const Deadline &deadline) {
    // The socket is non-blocking from the start, so connect reports EINPROGRESS and the wait below
    // is bounded by the deadline.
    int fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai.ai_protocol);
    if (fd < 0) return -1;
    if (::connect(fd, ai.ai_addr, ai.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            ::close(fd);
            return -1;
        }
        for (;;) {
            pollfd pfd{fd, POLLOUT, 0};
            // The same Deadline spans every address that openSocket tries, so the time left
            // shrinks from one attempt to the next.
            int r = poll(&pfd, 1, deadline.remainingMs());
            if (r < 0 && errno == EINTR) continue;
            int err = 0;
            socklen_t len = sizeof err;
            // A time-out (r == 0), a poll error, or a refused connect reported through SO_ERROR
            // closes the socket and returns -1, and the caller then tries the next address.
            if (r <= 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
                ::close(fd);
                return -1;
            }
            break;
        }
    }
    // Every byte of this protocol waits for its answer: do not let Nagle hold it back.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

class SocketPort final : public DescriptorPort {
public:
    explicit SocketPort(int fd) : DescriptorPort(fd, true) {}
    ~SocketPort() override { ::close(fd()); }
};

}  // namespace

// Only the exact lower-case prefix matches.
bool isSocketName(const char *name) { return std::strncmp(name, kSocketPrefix, std::strlen(kSocketPrefix)) == 0; }

bool parseSocketName(const char *name, std::string &host, std::string &port) {
    if (!isSocketName(name)) return false;
    std::string rest = name + std::strlen(kSocketPrefix);
    size_t colon;
    if (!rest.empty() && rest[0] == '[') {
        size_t close = rest.find(']');
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') return false;
        host = rest.substr(1, close - 1);
        colon = close + 1;
    } else {
        colon = rest.rfind(':');
        if (colon == std::string::npos) return false;
        host = rest.substr(0, colon);
    }
    port = rest.substr(colon + 1);
    // The port must be 1 to 5 digits with a value from 1 to 65535, so "0" and "70000" are refused.
    if (host.empty() || port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (c < '0' || c > '9') return false;
    long p = std::strtol(port.c_str(), nullptr, 10);
    return p > 0 && p <= 65535;
}

std::unique_ptr<Port> openSocket(const char *name) {
    std::string host, service;
    if (!parseSocketName(name, host, service)) return nullptr;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICSERV matches the digits-only check, so no service name lookup takes place.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return nullptr;
    Deadline deadline(connectTimeoutMs());
    int fd = -1;
    // Stops at the first address that connects, or once the deadline has passed.
    for (addrinfo *ai = found; ai != nullptr && fd < 0 && !deadline.expired(); ai = ai->ai_next)
        fd = connectWithin(*ai, deadline);
    freeaddrinfo(found);
    if (fd < 0) return nullptr;
    auto port = std::make_unique<SocketPort>(fd);
    // When ready() is false, dropping the port runs ~SocketPort, which closes the socket.
    if (!port->ready()) return nullptr;
    return port;
}

}  // namespace comio
