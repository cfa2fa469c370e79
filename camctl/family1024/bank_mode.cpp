#include "bank_mode.h"

#include "camctl.h"

#include <chrono>
#include <thread>

namespace camctl {
namespace {

constexpr int kBankRegister = 14;

// The camera needs a moment after a bank switch before the next access.
void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

}  // namespace

int enterBankMode(void *handle) {
    int r14 = kvReadReg(handle, kBankRegister);
    if (r14 < 0) return r14;
    int r = kvWriteReg(handle, kBankRegister, r14 | 0x01);
    if (r < 0) return r;
    settle();
    return 0;
}

int leaveBankMode(void *handle) {
    int r = kvWriteReg(handle, kBankRegister, 0);
    settle();
    return r < 0 ? r : 0;
}

}  // namespace camctl
