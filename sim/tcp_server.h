// Serves a kvsim::Device over TCP on 127.0.0.1, as a network serial server passes
// a serial line on: the device sees every byte a client sends and its replies go
// back on the same connection. One client at a time; the next is accepted when
// the current one leaves. One thread; the device is called from it only.
#pragma once

#include "device.h"

#include <atomic>
#include <thread>

namespace kvsim {

class TcpServer {
public:
    // Listens on 127.0.0.1:port (0 picks a free port) and starts serving at once.
    // Throws std::runtime_error when the port cannot be bound.
    TcpServer(Device &device, int port);
    ~TcpServer();  // stop()
    TcpServer(const TcpServer &) = delete;
    TcpServer &operator=(const TcpServer &) = delete;

    int port() const { return port_; }

    // Closes the current connection (the client sees the line go away) and keeps
    // listening for the next.
    void dropClient();

    // Stops the thread and closes every socket. Safe to call twice.
    void stop();

private:
    void serve();
    void serveClient(int client);
    // Empties the wake pipe once its request (stop or drop) has been seen.
    void drainWake();

    Device &device_;
    int listen_ = -1;
    int port_ = 0;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> dropRequested_{false};
    std::thread thread_;
    std::atomic<bool> stopped_{false};
};

}  // namespace kvsim
