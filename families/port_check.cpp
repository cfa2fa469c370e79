#include "port_check.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kvfamily {

std::string portProblem(const std::string &port) {
    // Port names with a scheme are no files.
    if (port.empty() || port[0] != '/') return {};
    struct stat st {};
    if (stat(port.c_str(), &st) != 0) {
        if (errno == ENOENT) return "there is no port " + port;
        return "cannot reach " + port + ": " + std::strerror(errno);
    }
    if (!S_ISCHR(st.st_mode)) return port + " is not a serial port";
    int fd = open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "cannot open " + port + ": " + std::strerror(errno);
    std::string problem;
    if (!isatty(fd)) {
        problem = port + " is not a serial port";
    } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        problem = errno == EWOULDBLOCK ? port + " is in use by another program"
                                       : "cannot lock " + port + ": " + std::strerror(errno);
    }
    close(fd);
    return problem;
}

}  // namespace kvfamily
