// Camera reset through registers 14 and 4: first with register 14 bit 0 set,
// then with it clear; each time register 4 bit 0 stays set while the camera
// reloads. Afterwards the register cache is stale and is forgotten.
#include "registers.h"

#include <chrono>
#include <thread>

namespace camctl::f1024 {
namespace {

constexpr int kResetPolls = 5;
constexpr auto kResetPause = std::chrono::milliseconds(200);
constexpr int kStatusResetBusy = 0x01;

int waitForReset(void *handle) {
    for (int i = 0; i < kResetPolls; ++i) {
        int status = kvReadReg(handle, kRegStatus);
        if (status < 0) return status;
        if ((status & kStatusResetBusy) == 0) return 0;
        std::this_thread::sleep_for(kResetPause);
    }
    return KV_ERR_EEPROM_BUSY;
}

}  // namespace
}  // namespace camctl::f1024

using namespace camctl::f1024;

namespace camctl::f1024 {
namespace {

int resetSequence(void *handle) {
    int r;
    if ((r = kvWriteReg(handle, kRegBankMode, 1)) < 0) return r;
    kvWriteReg(handle, kRegStatus, 0);
    if ((r = waitForReset(handle)) < 0) return r;
    kvWriteReg(handle, kRegBankMode, 0);
    kvWriteReg(handle, kRegStatus, 0);
    if ((r = waitForReset(handle)) < 0) return r;
    return kvWriteReg(handle, kRegBankMode, 0);
}

}  // namespace
}  // namespace camctl::f1024

// The cache is forgotten on every way out: a reset that fails while the camera
// is still reloading has changed the registers all the same.
extern "C" int kvResetCamera(void *handle) {
    int r = resetSequence(handle);
    resetRegisterCache(*camctl::context(handle));
    return r;
}
