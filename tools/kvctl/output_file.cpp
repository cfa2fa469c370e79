/*
 * Claims an output path before a transfer and fills it only afterwards. open() creates the file
 * exclusively, or opens an existing one without truncating it, and records which of the two
 * happened. write() truncates a regular file, writes every byte and closes the descriptor. The
 * destructor closes a descriptor still held and removes a file that open() created if write()
 * never succeeded. The path "-" uses standard output, which is never closed.
 */
#include "output_file.h"

#include "command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvctl {

std::optional<OutputFile> OutputFile::open(const std::string &path) {
    if (path == "-") return OutputFile(path, STDOUT_FILENO, false);
    // Created if missing (and then removed again should the transfer fail),
    // never truncated here: an existing file keeps its contents until the
    // new ones are complete.
    bool created = true;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // EEXIST means the file was already there, so `created` is false and the destructor never
    // removes it.
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        std::fprintf(stderr, "kvctl: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    return OutputFile(path, fd, created);
}

OutputFile::OutputFile(OutputFile &&other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), created_(other.created_), written_(other.written_) {
    other.fd_ = -1;
    other.created_ = false;
}

OutputFile::~OutputFile() {
    if (fd_ >= 0 && fd_ != STDOUT_FILENO) ::close(fd_);
    if (created_ && !written_) ::unlink(path_.c_str());
}

int OutputFile::write(std::string_view bytes) {
    auto fail = [this](int error) {
        std::fprintf(stderr, "kvctl: cannot write %s: %s\n", path_ == "-" ? "to standard output" : path_.c_str(),
                     std::strerror(error));
        return kExitFailed;
    };
    // Flushes stdio's buffer first so that output printed earlier comes before these bytes.
    if (fd_ == STDOUT_FILENO) std::fflush(stdout);
    struct stat st{};
    if (fd_ != STDOUT_FILENO && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fd_, 0) != 0)
        return fail(errno);
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        // A write cut short by a signal is retried; short writes loop on the rest.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    if (fd_ != STDOUT_FILENO) {
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) return fail(errno);
    }
    written_ = true;
    return kExitOk;
}

}  // namespace kvctl
