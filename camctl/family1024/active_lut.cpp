// Which stored LUT the camera uses: register 6 bits 1-2, reached in bank mode.
// Register 4 = 255 makes the camera load the selected slot into its LUT memory.
#include "bank_mode.h"
#include "context.h"
#include "property_handlers.h"

#include <chrono>
#include <thread>

namespace camctl {
namespace {

constexpr int kStatusReg = 4;
constexpr int kControlReg = 6;
constexpr int kBusyBits = 0x03;  // reset in progress, EEPROM busy
constexpr int kMaxPolls = 30;

// Waits until the camera is neither resetting nor busy with its EEPROM. Each
// busy reading is followed by a pause, as in the EEPROM busy wait: without it
// a fast link would spend its 30 polls before a LUT reload could finish.
int waitIdle(void *handle) {
    for (int i = 0; i < kMaxPolls; ++i) {
        int status = kvReadReg(handle, kStatusReg);
        if (status < 0) return status;
        if ((status & kBusyBits) == 0) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return KV_ERR_EEPROM_BUSY;
}

bool hasLUTs(void *handle) { return context(handle)->numLUTs > 0; }

// Enters bank mode, waits until the camera is idle and reads register 6, whose
// bits 1-2 then hold the active LUT: the register value, or an error.
int readControlInBankMode(void *handle, BankModeScope &bank) {
    if (int r = bank.enter(); r < 0) return r;
    if (int r = waitIdle(handle); r < 0) return r;
    return kvReadReg(handle, kControlReg);
}

}  // namespace

int getActiveLUT(void *handle, CameraValue *v) {
    if (!hasLUTs(handle)) return KV_NOT_SUPPORTED;
    BankModeScope bank(handle);
    int r6 = readControlInBankMode(handle, bank);
    if (r6 < 0) return r6;
    if (int r = bank.leave(); r < 0) return r;
    v->value.i = (r6 >> 1) & 3;
    return 0;
}

int setActiveLUT(void *handle, CameraValue *v) {
    if (!hasLUTs(handle)) return KV_ERR_UNSUPPORTED;
    // Only slots the camera has: register 6 would take any two bits.
    if (v->value.i < 0 || v->value.i >= context(handle)->numLUTs) return KV_ERR_INVALID_VALUE;
    BankModeScope bank(handle);
    int r6 = readControlInBankMode(handle, bank);
    if (r6 < 0) return r6;
    int r = 0;
    if ((r = kvWriteReg(handle, kControlReg, (r6 & ~0x06) | ((v->value.i & 3) << 1))) < 0) return r;
    if ((r = kvWriteReg(handle, kStatusReg, 255)) < 0) return r;
    return bank.leave();
}

}  // namespace camctl
