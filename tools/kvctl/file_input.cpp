#include "file_input.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvctl {
namespace {

// Closes the descriptor when the read ends, however it ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::optional<std::string> readWholeFile(const std::string &path, size_t limit, std::string *error) {
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        *error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat st{};
    if (fstat(file.fd, &st) != 0) {
        *error = std::strerror(errno);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        *error = "is a directory";
        return std::nullopt;
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) return bytes;
        // One byte past the limit is enough to know the file is too large; a
        // device that never ends is not read further.
        if (bytes.size() + static_cast<size_t>(n) > limit) {
            *error = "larger than " + std::to_string(limit) + " bytes";
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

}  // namespace kvctl
