/*
 * Runs a device behind a pseudo-terminal. The constructor opens the master and keeps the slave
 * open, makes both raw and sets the master non-blocking, then makes a wake pipe and, if asked, a
 * PortLink before it starts the thread in serve(). serve() polls the master together with the wake
 * pipe's read end and hands each byte read to the device, whose replies go back to the master
 * through MasterOutput and sendAll. stop() writes one byte to the wake pipe and joins the thread,
 * and only then closes the descriptors and drops the link.
 */
#include "pty_server.h"

#include "send_all.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace kvsim {
namespace {

// The master is non-blocking: a host that leaves its replies unread fills the
// terminal, and the server must still hear the stop request while it waits.
class MasterOutput : public Output {
public:
    MasterOutput(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}
    void send(std::span<const uint8_t> bytes) override {
        sendAll(fd_, wakeFd_, bytes,
                [this](const uint8_t *data, size_t size) { return ::write(fd_, data, size); });
    }

private:
    int fd_;
    int wakeFd_;
};

void makeRaw(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return;
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
}

[[noreturn]] void fail(const std::string &what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

PtyServer::PtyServer(Device &device, std::string linkPath, bool takeOverLink) : device_(device) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) fail("posix_openpt");
    char name[128];
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        fail("pseudo-terminal setup");
    }
    slavePath_ = name;
    slaveKeep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveKeep_ < 0) {
        ::close(master_);
        fail("open " + slavePath_);
    }
    makeRaw(slaveKeep_);
    makeRaw(master_);
    // Only the master is non-blocking, so serve() can get EAGAIN from a read and simply poll
    // again, and sendAll waits on a full terminal.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        ::close(slaveKeep_);
        ::close(master_);
        fail("pipe");
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    if (!linkPath.empty()) {
        try {
            link_ = std::make_unique<PortLink>(linkPath, slavePath_, takeOverLink);
        } catch (...) {
            // A constructor that throws never runs the destructor, so every descriptor opened so
            // far is closed here before the PortLink error goes on to the caller; linkPath_ stays
            // empty.
            for (int fd : {wakeRead_, wakeWrite_, slaveKeep_, master_}) ::close(fd);
            throw;
        }
        linkPath_ = std::move(linkPath);
    }
    // The thread starts last, so serve() only ever sees descriptors that are already set.
    thread_ = std::thread([this] { serve(); });
}

PtyServer::~PtyServer() { stop(); }

void PtyServer::serve() {
    MasterOutput out(master_, wakeRead_);
    uint8_t buf[256];
    for (;;) {
        pollfd pfds[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        int r = poll(pfds, 2, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Any event on the wake pipe ends the thread, and it is checked before the master, so a
        // stop wins over pending input. The pipe is never read, so it stays readable for a sendAll
        // that is still waiting.
        if (pfds[1].revents != 0) return;
        if (pfds[0].revents & (POLLERR | POLLNVAL)) return;
        if ((pfds[0].revents & POLLIN) == 0) continue;
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A zero-byte read or any other error ends serving for good.
        if (n <= 0) return;
        // Bytes go to the device one at a time on this thread, and any reply it sends goes out
        // before the next byte is read.
        for (ssize_t i = 0; i < n; ++i) device_.receive(buf[i], out);
    }
}

void PtyServer::stop() {
    // The exchange makes every call after the first return at once, including the destructor's
    // call after an explicit stop().
    if (stopped_.exchange(true)) return;
    if (wakeWrite_ >= 0) {
        const char c = 'x';
        (void)!::write(wakeWrite_, &c, 1);
    }
    // Descriptors are closed only after the join, so serve() and sendAll never poll or write a
    // descriptor that is already closed.
    if (thread_.joinable()) thread_.join();
    for (int *fd : {&wakeRead_, &wakeWrite_, &slaveKeep_, &master_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    // The link goes only while it still names this terminal: another server
    // may have taken the path over since.
    link_.reset();
}

}  // namespace kvsim
