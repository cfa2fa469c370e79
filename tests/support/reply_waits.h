// Reply waits in tests. ctest runs every test program with a generous
// CAMCTL_TIMEOUT_SCALE (tests/CMakeLists.txt), so that a scheduling stall of a
// loaded host cannot fail a test that moves many bytes. Tests of the time-outs
// themselves open their camera inside a RealReplyWaits scope: the library reads
// the scale when it opens a camera, and the scope sets it back to 1 (the
// protocols' own waits) and restores the former setting afterwards.
//
//   {
//       kvtest::RealReplyWaits real;
//       ASSERT_EQ(kvOpenCamera(port, &h), 0);   // this handle waits 100 ms a byte
//   }
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace kvtest {

inline constexpr const char *kTimeoutScaleVariable = "CAMCTL_TIMEOUT_SCALE";

// Sets CAMCTL_TIMEOUT_SCALE to `scale` for its lifetime.
class TimeoutScale {
public:
    explicit TimeoutScale(const char *scale) {
        if (const char *old = std::getenv(kTimeoutScaleVariable)) saved_ = old;
        setenv(kTimeoutScaleVariable, scale, 1);
    }
    ~TimeoutScale() {
        if (saved_) {
            setenv(kTimeoutScaleVariable, saved_->c_str(), 1);
        } else {
            unsetenv(kTimeoutScaleVariable);
        }
    }
    TimeoutScale(const TimeoutScale &) = delete;
    TimeoutScale &operator=(const TimeoutScale &) = delete;

private:
    std::optional<std::string> saved_;
};

// The protocols' own waits for cameras opened in this scope.
class RealReplyWaits : public TimeoutScale {
public:
    RealReplyWaits() : TimeoutScale("1") {}
};

}  // namespace kvtest
