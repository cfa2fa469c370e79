// EEPROM byte access through registers 0..4: address in 1 and 2, command in 2,
// strobe in 3, data in 0, busy flag in register 4 bit 1.
#include "registers.h"

#include <chrono>
#include <thread>

namespace camctl::f1024 {
namespace {

constexpr int kBusyPolls = 15;
constexpr auto kBusyPause = std::chrono::milliseconds(10);
constexpr int kWriteTries = 5;
constexpr int kStatusEepromBusy = 0x02;

constexpr int kCmdRead = 0x10;
constexpr int kCmdWrite = 0x08;
constexpr int kCmdWriteEnable = 6;
constexpr int kCmdWriteDisable = 0;

// Address bits 8-10 share the command register with the command bits. For example, address 0x2A5
// gives 0xA5 in the address register and 2 here.
int addressHigh(unsigned addr) { return static_cast<int>((addr >> 8) & 7); }

// The EEPROM latches are retried: a lost byte here costs more than a resend.
int writeWithRetry(void *handle, int reg, int value) {
    // Returns the first non-negative result, or the last error after five failed tries.
    int r = 0;
    for (int i = 0; i < kWriteTries; ++i)
        if ((r = kvWriteReg(handle, reg, value)) >= 0) return r;
    return r;
}

}  // namespace

// Polls at most 15 times with 10 ms pauses, about 150 ms, before the busy error. A register read
// error ends the wait at once.
int eepromBusyWait(void *handle) {
    for (int i = 0; i < kBusyPolls; ++i) {
        int status = kvReadReg(handle, kRegStatus);
        if (status < 0) return status;
        if ((status & kStatusEepromBusy) == 0) return 0;
        std::this_thread::sleep_for(kBusyPause);
    }
    return KV_ERR_EEPROM_BUSY;
}

// Bytes are assembled least significant first: 0x34 at addr and 0x12 at addr+1 give 0x1234. On an
// error, *out is left untouched.
int readEepromValue(void *handle, unsigned addr, int bytes, uint32_t *out) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        int b = kvReadEeprom(handle, addr + static_cast<unsigned>(i));
        if (b < 0) return b;
        v |= static_cast<uint32_t>(b) << (8 * i);
    }
    *out = v;
    return 0;
}

int writeEepromValue(void *handle, unsigned addr, int bytes, uint32_t value) {
    for (int i = 0; i < bytes; ++i) {
        int r = kvWriteEeprom(handle, addr + static_cast<unsigned>(i), (value >> (8 * i)) & 0xFF);
        if (r < 0) return r;
    }
    return 0;
}

}  // namespace camctl::f1024

using namespace camctl::f1024;

extern "C" {

int kvReadEeprom(void *handle, unsigned addr) {
    // Addresses at or beyond kEepromBytes are refused before any register access.
    if (addr >= kEepromBytes) return KV_ERR_EEPROM_ADDRESS;
    int r;
    // A read neither waits on the busy flag nor retries. Address, command and strobe are written
    // before the data register is read.
    if ((r = kvWriteReg(handle, kRegEepromAddr, static_cast<int>(addr & 0xFF))) < 0) return r;
    if ((r = kvWriteReg(handle, kRegEepromCmd, addressHigh(addr) | kCmdRead)) < 0) return r;
    if ((r = kvWriteReg(handle, kRegEepromStrobe, 0)) < 0) return r;
    return kvReadReg(handle, kRegEepromData);
}

int kvWriteEeprom(void *handle, unsigned addr, unsigned value) {
    if (addr >= kEepromBytes) return KV_ERR_EEPROM_ADDRESS;
    int r;
    // Writing starts only once the busy flag is clear. Data, address and command are each retried,
    // but the strobe is written once.
    if ((r = eepromBusyWait(handle)) < 0) return r;
    if ((r = writeWithRetry(handle, kRegEepromData, static_cast<int>(value & 0xFF))) < 0) return r;
    if ((r = writeWithRetry(handle, kRegEepromAddr, static_cast<int>(addr & 0xFF))) < 0) return r;
    if ((r = writeWithRetry(handle, kRegEepromCmd, addressHigh(addr) | kCmdWrite)) < 0) return r;
    return kvWriteReg(handle, kRegEepromStrobe, 0);
}

// Waits for busy to clear like a data write. The enable or disable command carries no address
// bits.
int kvEepromWriteEnable(void *handle, int on) {
    int r;
    if ((r = eepromBusyWait(handle)) < 0) return r;
    if ((r = kvWriteReg(handle, kRegEepromCmd, on ? kCmdWriteEnable : kCmdWriteDisable)) < 0) return r;
    return kvWriteReg(handle, kRegEepromStrobe, 0);
}

int kvSetEepromWEnable(void *handle) { return kvEepromWriteEnable(handle, 1); }

int kvSetEepromWDisable(void *handle) { return kvEepromWriteEnable(handle, 0); }

}  // extern "C"
