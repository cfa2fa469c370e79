// Serves a kvsim::Device on a pseudo-terminal: the device sees every byte the
// host writes to the slave side and its replies go back the same way. One
// thread per server; the device is called from that thread only.
#pragma once

#include "device.h"
#include "port_link.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace kvsim {

class PtyServer {
public:
    // Creates the pseudo-terminal (raw, 8 bit) and starts serving at once. With
    // a non-empty `linkPath`, a symbolic link to the slave is made there
    // (PortLink: a stale link is replaced, the link of a running simulator only
    // with `takeOverLink`, never a regular file). Throws std::runtime_error
    // (LinkInUse for a link in use) when the terminal or the link cannot be made.
    explicit PtyServer(Device &device, std::string linkPath = {}, bool takeOverLink = false);
    ~PtyServer();  // stop()
    PtyServer(const PtyServer &) = delete;
    PtyServer &operator=(const PtyServer &) = delete;

    // The path a host opens as its serial port (/dev/pts/N).
    const std::string &slavePath() const { return slavePath_; }
    // The link path if one was made, else the slave path.
    const std::string &portPath() const { return linkPath_.empty() ? slavePath_ : linkPath_; }

    // Stops the thread, closes the terminal and removes the link. The host side
    // then sees a hang-up. Safe to call twice.
    void stop();

private:
    void serve();

    Device &device_;
    std::string slavePath_;
    std::string linkPath_;
    std::unique_ptr<PortLink> link_;
    int master_ = -1;
    int slaveKeep_ = -1;   // held open so the master never reads EIO between host sessions
    int wakeRead_ = -1;    // self-pipe that ends the serving thread
    int wakeWrite_ = -1;
    std::thread thread_;
    std::atomic<bool> stopped_{false};
};

}  // namespace kvsim
