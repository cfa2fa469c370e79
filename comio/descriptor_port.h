// A port over one descriptor (a tty or a socket): writes wait for room within
// a fixed time, reads go through a read-ahead buffer, and a wake line ends a
// wait that another thread has in progress. The port kinds add how the
// descriptor is opened and released.
#pragma once

#include "io_wait.h"
#include "port.h"

namespace comio {

class DescriptorPort : public Port {
public:
    // A write that finds no room for this long gives up.
    static constexpr int kWriteTimeoutMs = 2000;

    // `socket`: the descriptor is a socket, written without SIGPIPE.
    DescriptorPort(int fd, bool socket) : fd_(fd), socket_(socket) {}
    int write(const unsigned char *buf, int len) override {
        return writeWithin(fd_, buf, len, wake_, kWriteTimeoutMs, socket_);
    }
    int read(unsigned char *buf, int len, int timeoutMs) override {
        return input_.read(fd_, buf, len, wake_, timeoutMs);
    }
    int readUntil(unsigned char *buf, int len, unsigned char end, int gapMs) override {
        return input_.readUntil(fd_, buf, len, end, wake_, gapMs);
    }
    void wake() override { wake_.raise(); }
    int buffered() override { return input_.pending(); }
    // False when the wake line could not be made: such a port cannot be used.
    bool ready() const { return wake_.ok(); }

protected:
    int fd() const { return fd_; }

private:
    int fd_;
    bool socket_;
    WakeLine wake_;
    ReadAhead input_;
};

}  // namespace comio
