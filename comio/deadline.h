// Monotonic deadlines for waits measured in milliseconds.
#pragma once

#include <chrono>

namespace comio {

using Clock = std::chrono::steady_clock;

// A point in time some milliseconds from now; asks how much of the wait is left.
class Deadline {
public:
    explicit Deadline(int timeoutMs, Clock::time_point now = Clock::now())
        : end_(now + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs)) {}

    // Milliseconds left, rounded up so that a wait never ends early; 0 once passed.
    int remainingMs(Clock::time_point now = Clock::now()) const {
        if (now >= end_) return 0;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - now).count();
        return static_cast<int>(left);
    }

    bool expired(Clock::time_point now = Clock::now()) const { return now >= end_; }

private:
    Clock::time_point end_;
};

}  // namespace comio
