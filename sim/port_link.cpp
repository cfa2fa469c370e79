#include "port_link.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvsim {
namespace {

[[noreturn]] void fail(const std::string &what, int error) {
    throw std::runtime_error(what + ": " + std::strerror(error));
}

// An exclusive lock on the folder of a link while one simulator looks at the
// link and its lock file and changes them. Advisory, and taken only by
// simulators; where the folder cannot be locked the work goes ahead unguarded.
class FolderLock {
public:
    explicit FolderLock(const std::string &path) {
        std::string folder = std::filesystem::path(path).parent_path().string();
        if (folder.empty()) folder = ".";
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // closing drops the lock
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int fd_ = -1;
};

std::string linkTarget(const std::string &path) {
    char target[4096];
    ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n < 0) return {};
    return std::string(target, static_cast<size_t>(n));
}

// What the holder wrote into its lock file ("pid 123 serving /dev/pts/4").
std::string lockOwner(int fd) {
    char text[256] = {};
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    std::string s(text, n > 0 ? static_cast<size_t>(n) : 0);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\0')) s.pop_back();
    return s.empty() ? "another process" : s;
}

// Opens and locks the lock file. Returns the descriptor, or -1 with `owner`
// filled when a running simulator holds it.
int lockFile(const std::string &lockPath, std::string *owner) {
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) fail("cannot make the lock file " + lockPath, errno);
    int r;
    while ((r = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (r == 0) return fd;
    int e = errno;
    if (e == EWOULDBLOCK) *owner = lockOwner(fd);
    ::close(fd);
    if (e != EWOULDBLOCK) fail("cannot lock " + lockPath, e);
    return -1;
}

}  // namespace

PortLink::PortLink(std::string path, std::string target, bool force)
    : path_(std::move(path)), target_(std::move(target)), lockPath_(path_ + ".lock") {
    FolderLock folder(path_);
    struct stat st{};
    if (lstat(path_.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
        throw std::runtime_error(path_ + " exists and is not a symbolic link; only a link is replaced");
    // A link without a lock file beside it was not made by a simulator (by
    // hand, to a real port, say): while it leads to a terminal that exists it
    // is somebody's, and only `force` replaces it. With a lock file the lock
    // alone tells, whatever terminal the number has come to name meanwhile.
    struct stat lockSt{}, leadsTo{};
    if (!force && lstat(lockPath_.c_str(), &lockSt) != 0 && errno == ENOENT && stat(path_.c_str(), &leadsTo) == 0 &&
        S_ISCHR(leadsTo.st_mode))
        throw LinkInUse(path_ + " leads to the terminal " + linkTarget(path_) +
                        ", which no kvsim serves; choose another --link, or give --force to replace the link");
    std::string owner;
    lockFd_ = lockFile(lockPath_, &owner);
    if (lockFd_ < 0) {
        if (!force)
            throw LinkInUse(path_ + " is the link of a running kvsim (" + owner +
                            "); stop that one, choose another --link, or give --force to take the link over");
        // The running holder keeps its lock on the file it opened; this one
        // takes a new file at the same name, which the old holder then leaves
        // in place when it ends.
        if (::unlink(lockPath_.c_str()) != 0 && errno != ENOENT) fail("cannot take over " + lockPath_, errno);
        lockFd_ = lockFile(lockPath_, &owner);
        if (lockFd_ < 0) throw LinkInUse(path_ + " was claimed again meanwhile (" + owner + ")");
    }
    const std::string me = "pid " + std::to_string(getpid()) + " serving " + target_ + "\n";
    if (ftruncate(lockFd_, 0) != 0 || pwrite(lockFd_, me.data(), me.size(), 0) != static_cast<ssize_t>(me.size())) {
        int e = errno;
        ::close(lockFd_);
        fail("cannot write the lock file " + lockPath_, e);
    }
    if ((::unlink(path_.c_str()) != 0 && errno != ENOENT) || symlink(target_.c_str(), path_.c_str()) != 0) {
        int e = errno;
        ::unlink(lockPath_.c_str());
        ::close(lockFd_);
        fail("cannot make the link " + path_, e);
    }
}

PortLink::~PortLink() {
    FolderLock folder(path_);
    // Both the link and the lock file stay when another simulator took them over.
    if (linkTarget(path_) == target_) ::unlink(path_.c_str());
    struct stat mine{}, there{};
    if (fstat(lockFd_, &mine) == 0 && stat(lockPath_.c_str(), &there) == 0 && mine.st_dev == there.st_dev &&
        mine.st_ino == there.st_ino)
        ::unlink(lockPath_.c_str());
    ::close(lockFd_);
}

}  // namespace kvsim
