// The symbolic link through which a host finds a simulated camera's port
// (kvsim --link PATH), and the claim a running simulator holds on it.
#pragma once

#include <stdexcept>
#include <string>

namespace kvsim {

// Refusal to take a link that a running simulator serves.
class LinkInUse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Makes `path` a symbolic link to `target` (a pseudo-terminal slave) and holds
// it until destroyed, when the link is removed unless another simulator has
// taken it over since.
//
// The holder keeps an exclusive lock on the file PATH.lock (which names its
// process and terminal) for as long as it lives; the kernel drops the lock when
// the process ends, however it ends. So a link whose lock nobody holds is
// stale (its simulator ended without removing it) and is replaced; a link
// whose lock is held belongs to a running simulator and is taken over only
// with `force` (LinkInUse otherwise). The terminal's own path cannot tell
// this: pseudo-terminal numbers are used again as soon as they are free. A
// link without a lock file (made by hand) is replaced while it leads nowhere
// or to no terminal; one that leads to a terminal only with `force`. Anything
// but a symbolic link at `path` is never replaced. Claims and
// releases in one folder take turns, so two simulators never both find a
// path free. Throws std::runtime_error when the link or its lock cannot be
// made.
class PortLink {
public:
    PortLink(std::string path, std::string target, bool force);
    ~PortLink();
    PortLink(const PortLink &) = delete;
    PortLink &operator=(const PortLink &) = delete;

    const std::string &path() const { return path_; }

private:
    std::string path_;
    std::string target_;
    std::string lockPath_;
    int lockFd_ = -1;
};

}  // namespace kvsim
