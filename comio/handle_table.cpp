#include "handle_table.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace comio {

int Port::query() const {
    const char *env = std::getenv("COMIO_QUERY");
    return env != nullptr && *env != '\0' ? std::atoi(env) : 1;
}

int HandleTable::add(std::unique_ptr<Port> port) {
    std::lock_guard lock(mutex_);
    if (!initialised_) {
        for (int i = 0; i < kSlots; ++i) free_.push_back(i);
        initialised_ = true;
    }
    if (free_.empty()) return -1;
    int index = free_.front();
    free_.erase(free_.begin());
    Slot &slot = slots_[static_cast<size_t>(index)];
    int handle = static_cast<int>((slot.nextGeneration << kSlotBits) | static_cast<uint32_t>(index));
    ++slot.nextGeneration;
    slot.port = std::move(port);
    slot.live.store(handle);
    return handle;
}

HandleTable::Use HandleTable::use(int handle) {
    if (handle < kSlots) return {};
    Slot &slot = slots_[static_cast<size_t>(handle & (kSlots - 1))];
    // Count ourselves in first: close() changes `live` before it waits for the
    // count to fall to zero, so either we see the change or close waits for us.
    slot.users.fetch_add(1);
    if (slot.live.load() != handle) {
        slot.users.fetch_sub(1);
        return {};
    }
    return Use(&slot.users, slot.port.get());
}

HandleTable::Use::~Use() {
    if (users_ != nullptr) users_->fetch_sub(1);
}

bool HandleTable::close(int handle) {
    if (handle < kSlots) return false;
    int index = handle & (kSlots - 1);
    Slot &slot = slots_[static_cast<size_t>(index)];
    int expected = handle;
    if (!slot.live.compare_exchange_strong(expected, -1)) return false;
    slot.port->wake();
    // The woken calls leave within a poll round; closing is rare, so a short sleep loop will do.
    for (int spins = 0; slot.users.load() != 0; ++spins) {
        if (spins < 100)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    slot.port.reset();
    std::lock_guard lock(mutex_);
    // A slot whose generations are used up retires, so no handle ever comes back.
    if (slot.nextGeneration <= kMaxGeneration) free_.push_back(index);
    return true;
}

HandleTable &handles() {
    static HandleTable table;
    return table;
}

}  // namespace comio
