// The set of handles this library has opened, so that calls with a stale or
// foreign handle fail instead of touching some other file descriptor.
#pragma once

#include <mutex>
#include <set>

namespace comio {

class Registry {
public:
    void add(int fd) {
        std::lock_guard lock(mutex_);
        open_.insert(fd);
    }
    bool remove(int fd) {
        std::lock_guard lock(mutex_);
        return open_.erase(fd) != 0;
    }
    bool contains(int fd) const {
        std::lock_guard lock(mutex_);
        return open_.count(fd) != 0;
    }

private:
    mutable std::mutex mutex_;
    std::set<int> open_;
};

Registry &registry();

}  // namespace comio
