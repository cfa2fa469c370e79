// A simulated device as the transports see it: bytes in, bytes out. Camera
// models implement it and know nothing of pseudo-terminals or USB boards.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>

namespace kvsim {

// Where a device's answers go.
class Output {
public:
    virtual ~Output() = default;
    virtual void send(std::span<const uint8_t> bytes) = 0;
};

class Device {
public:
    virtual ~Device() = default;
    // One byte from the host. The device answers through `out` with zero or more
    // bytes; it may block for a while first (a slow camera, an injected delay).
    // Called from the transport's thread; implementations guard their own state.
    virtual void receive(uint8_t byte, Output &out) = 0;
    // Writes the device's whole state as one JSON object (registers, memories,
    // counters), for tests that check a camera from outside its port. Safe to
    // call while a transport thread serves the device. A device without state
    // of interest writes an empty object.
    virtual void writeState(std::ostream &out) const { out << "{}\n"; }
};

}  // namespace kvsim
