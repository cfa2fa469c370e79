// Keeps EEPROM writing enabled for a scope. Writing is switched off again on
// every way out, so that an operation that stops early (an error, a cancel)
// does not leave the EEPROM open to stray writes.
#pragma once

#include "camctl.h"

namespace camctl {

class EepromWriteScope {
public:
    explicit EepromWriteScope(void *handle) : handle_(handle) {}
    ~EepromWriteScope() {
        if (enabled_) kvEepromWriteEnable(handle_, 0);
    }
    EepromWriteScope(const EepromWriteScope &) = delete;
    EepromWriteScope &operator=(const EepromWriteScope &) = delete;

    // 0 or the error of the enable command.
    int enable() {
        int r = kvEepromWriteEnable(handle_, 1);
        enabled_ = r >= 0;
        return r < 0 ? r : 0;
    }
    // 0 or the error of the disable command.
    int disable() {
        enabled_ = false;
        int r = kvEepromWriteEnable(handle_, 0);
        return r < 0 ? r : 0;
    }

private:
    void *handle_;
    bool enabled_ = false;
};

}  // namespace camctl
