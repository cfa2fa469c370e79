// Opening, closing and moving bytes on a serial port with POSIX termios.
#include "comio.h"
#include "deadline.h"
#include "registry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace comio {
namespace {

speed_t speedFor(long baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
    }
}

speed_t configuredSpeed() {
    const char *env = std::getenv("COMIO_BAUD");
    if (env == nullptr || *env == '\0') return B9600;
    char *end = nullptr;
    long baud = std::strtol(env, &end, 10);
    speed_t s = (end != env && *end == '\0') ? speedFor(baud) : B0;
    return s == B0 ? B9600 : s;
}

bool setRaw(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return false;
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    speed_t speed = configuredSpeed();
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(fd, TCSANOW, &tio) != 0) return false;
    tcflush(fd, TCIOFLUSH);
    return true;
}

// USB-serial drivers hold reply bytes back for up to 16 ms unless asked not to;
// this protocol waits for a reply after every byte, so ask. Not all drivers can.
void askLowLatency(int fd) {
    serial_struct ss{};
    if (ioctl(fd, TIOCGSERIAL, &ss) != 0) return;
    ss.flags |= ASYNC_LOW_LATENCY;
    (void)ioctl(fd, TIOCSSERIAL, &ss);
}

}  // namespace
}  // namespace comio

extern "C" {

int OpenCom(const char *port) {
    if (port == nullptr || *port == '\0') return -1;
    int fd = open(port, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    // The lock makes a second open of the same device fail, whoever asks, and
    // leaves the first owner undisturbed.
    if (!isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0 || !comio::setRaw(fd)) {
        close(fd);
        return -1;
    }
    comio::askLowLatency(fd);
    comio::registry().add(fd);
    return fd;
}

int CloseCom(int handle) {
    if (!comio::registry().remove(handle)) return 0;
    flock(handle, LOCK_UN);
    close(handle);
    return 1;
}

int WriteCom(int handle, const void *buf, int len) {
    if (!comio::registry().contains(handle) || buf == nullptr || len < 0) return -1;
    const auto *p = static_cast<const unsigned char *>(buf);
    int sent = 0;
    comio::Deadline deadline(2000);
    while (sent < len) {
        ssize_t n = write(handle, p + sent, static_cast<size_t>(len - sent));
        if (n > 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return sent > 0 ? sent : -1;
        pollfd pfd{handle, POLLOUT, 0};
        int left = deadline.remainingMs();
        if (left == 0) return sent;
        int r = poll(&pfd, 1, left);
        if (r < 0 && errno != EINTR) return sent > 0 ? sent : -1;
        if (r > 0 && (pfd.revents & (POLLERR | POLLNVAL))) return sent > 0 ? sent : -1;
    }
    return sent;
}

int ReadComWait(int handle, void *buf, int len, int timeout_ms) {
    if (!comio::registry().contains(handle) || buf == nullptr || len < 0) return -1;
    auto *p = static_cast<unsigned char *>(buf);
    int got = 0;
    bool hungUp = false;
    comio::Deadline deadline(timeout_ms);
    while (got < len) {
        ssize_t n = read(handle, p + got, static_cast<size_t>(len - got));
        if (n > 0) {
            got += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EIO, or a hang-up with nothing left to read: the other side of the line
        // is gone (a removed adapter, a closed pseudo-terminal master). Report it
        // rather than wait for bytes that cannot come.
        if ((n < 0 && errno != EAGAIN) || hungUp) return got > 0 ? got : -1;
        int left = deadline.remainingMs();
        if (left == 0) break;
        pollfd pfd{handle, POLLIN, 0};
        int r = poll(&pfd, 1, left);
        if (r < 0 && errno != EINTR) return got > 0 ? got : -1;
        if (r > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hungUp = true;
    }
    return got;
}

int QueryCom(int handle, int *out) {
    if (out == nullptr || !comio::registry().contains(handle)) return 0;
    int value = 1;
    if (const char *env = std::getenv("COMIO_QUERY"); env != nullptr && *env != '\0')
        value = std::atoi(env);
    *out = value;
    return 1;
}

}  // extern "C"
