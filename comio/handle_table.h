// Handles of open ports: a slot number plus a generation, so a handle is never
// handed out twice. A closed handle, or one that was never ours, fails every call
// instead of reaching a port opened later on the same descriptor.
#pragma once

#include "port.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace comio {

class HandleTable {
public:
    static constexpr int kSlotBits = 8;
    static constexpr int kSlots = 1 << kSlotBits;

    // Keeps the port and returns its new handle (positive), or -1 when every slot is taken.
    int add(std::unique_ptr<Port> port);

    // Marks the handle closed, wakes any call waiting on it, waits until those
    // calls have left, then destroys the port. False for a handle that is not open.
    bool close(int handle);

    // A use of an open port for the length of one call; empty for a bad handle.
    class Use {
    public:
        Use() = default;
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;
        ~Use();
        explicit operator bool() const { return port_ != nullptr; }
        Port *operator->() const { return port_; }

    private:
        friend class HandleTable;
        Use(std::atomic<uint32_t> *users, Port *port) : users_(users), port_(port) {}
        std::atomic<uint32_t> *users_ = nullptr;
        Port *port_ = nullptr;
    };
    Use use(int handle);

private:
    struct Slot {
        std::atomic<int> live{-1};         // the handle this slot serves now, -1 when free or closing
        std::atomic<uint32_t> users{0};    // calls inside the port right now
        std::unique_ptr<Port> port;
        uint32_t nextGeneration = 1;
    };
    static constexpr uint32_t kMaxGeneration = 0x7FFFFFFFu >> kSlotBits;

    std::array<Slot, kSlots> slots_;
    std::mutex mutex_;              // guards slot allocation, never taken by reads or writes
    std::vector<int> free_;         // free slots, oldest first, so a slot rests as long as possible
    bool initialised_ = false;
};

HandleTable &handles();

}  // namespace comio
