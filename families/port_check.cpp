#include "port_check.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kvfamily {

std::string portProblem(const std::string &port) {
    // Port names with a scheme are no files; any other name is a path,
    // relative ones included.
    if (port.empty() || port.find("://") != std::string::npos || port.rfind("clser:", 0) == 0) return {};
    struct stat st {};
    if (stat(port.c_str(), &st) != 0) {
        if (errno == ENOENT) return "there is no port " + port;
        return "cannot reach " + port + ": " + std::strerror(errno);
    }
    if (!S_ISCHR(st.st_mode)) return port + " is not a serial port";
    int fd = open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A tty in exclusive mode refuses every other open (but root's).
        if (errno == EBUSY) return port + " is in use by another program";
        return "cannot open " + port + ": " + std::strerror(errno);
    }
    std::string problem;
    int exclusive = 0;
    if (!isatty(fd)) {
        problem = port + " is not a serial port";
    } else if (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
        problem = port + " is in use by another program";
    } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        problem = errno == EWOULDBLOCK ? port + " is in use by another program"
                                       : "cannot lock " + port + ": " + std::strerror(errno);
    }
    close(fd);
    return problem;
}

}  // namespace kvfamily
