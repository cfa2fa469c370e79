// Bank mode: register 14 bit 0 set makes EEPROM addresses reach the second
// memory (LUT slots, ADC offsets) and register 6 bits 1-2 the active LUT.
#pragma once

namespace camctl {

// Sets register 14 bit 0 and waits 2 ms for the switch. 0 or an error.
int enterBankMode(void *handle);

// Writes register 14 = 0 and waits 2 ms. 0 or an error.
int leaveBankMode(void *handle);

// Holds bank mode for a scope: enter() switches it on, leave() switches it off
// and reports the result; a scope that ends early (on an error) leaves it too.
class BankModeScope {
public:
    explicit BankModeScope(void *handle) : handle_(handle) {}
    ~BankModeScope() {
        if (active_) leaveBankMode(handle_);
    }
    BankModeScope(const BankModeScope &) = delete;
    BankModeScope &operator=(const BankModeScope &) = delete;

    int enter() {
        int r = enterBankMode(handle_);
        // A failed read or write may still have set the bit: leave on the way out.
        active_ = true;
        return r;
    }
    int leave() {
        active_ = false;
        return leaveBankMode(handle_);
    }

private:
    void *handle_;
    bool active_ = false;
};

}  // namespace camctl
