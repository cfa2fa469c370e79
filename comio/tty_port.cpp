// tty ports with POSIX termios.
#include "tty_port.h"

#include "descriptor_port.h"

#include <cstdlib>
#include <fcntl.h>
#include <linux/serial.h>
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

class TtyPort final : public DescriptorPort {
public:
    explicit TtyPort(int fd) : DescriptorPort(fd, false) {}
    ~TtyPort() override {
        ioctl(fd(), TIOCNXCL);
        flock(fd(), LOCK_UN);
        ::close(fd());
    }
};

}  // namespace

std::unique_ptr<Port> openTty(const char *path) {
    int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // flock keeps out other comio users even where exclusive mode cannot (a
    // process with CAP_SYS_ADMIN ignores it); exclusive mode keeps out every other
    // program that opens the device afterwards, terminal programs included.
    // A tty that another program put in exclusive mode is its own, even
    // where this process could open it all the same (root).
    int exclusive = 0;
    if (!isatty(fd) || (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) ||
        flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    if (ioctl(fd, TIOCEXCL) != 0 || !setRaw(fd)) {
        ioctl(fd, TIOCNXCL);
        ::close(fd);
        return nullptr;
    }
    askLowLatency(fd);
    auto port = std::make_unique<TtyPort>(fd);
    if (!port->ready()) return nullptr;
    return port;
}

}  // namespace comio
