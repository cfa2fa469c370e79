// Internal contracts of the register protocol layer: the control registers of
// the EEPROM and link, the register cache, and EEPROM helpers that other
// 1024-family files build on. Wide register values: see register_words.h.
#pragma once

#include "context.h"

#include <cstdint>

namespace camctl::f1024 {

enum ProtocolReg : int {
    kRegEepromData = 0,    // data byte of the last EEPROM read, or the byte to write
    kRegEepromAddr = 1,    // EEPROM address bits 0-7
    kRegEepromCmd = 2,     // bits 0-2 address bits 8-10; 0x10 read, 0x08 write, 6/0 write enable on/off
    kRegEepromStrobe = 3,  // writing 0 runs the command in register 2
    kRegStatus = 4,        // bit 1 EEPROM busy, bit 0 reset in progress; a write starts a reset
    kRegLinkStatus = 5,    // bit 0 serial error, bit 1 unimplemented register; write 1 to clear
    kRegBankMode = 14,     // bit 0: EEPROM registers reach the second memory
};

constexpr int kRegisterCount = 64;
constexpr unsigned kEepromBytes = 2048;

// Cache states of CameraContext::cacheState.
constexpr uint8_t kCacheNever = 0xFF;    // always read from the camera
constexpr uint8_t kCacheUnknown = 0x77;  // cacheable, value not known yet
constexpr uint8_t kCacheValid = 0;

// Forgets every cached value: all registers uncached, then 15..32 (exposure,
// frame time, window, line pause) cacheable but unknown.
void resetRegisterCache(CameraContext &ctx);

// Creates a context for an open comio handle with a fresh register cache and
// the default progress callback; null when memory runs out.
CameraContext *newContext(int port);

// Polls register 4 up to 15 times, 10 ms apart, until the EEPROM busy bit
// clears. 0, -990 after 15 busy readings, or the error of a failed status read.
int eepromBusyWait(void *handle);

// Little-endian value of `bytes` (1..4) EEPROM bytes at addr: 0 and *out, or the
// first byte's error.
int readEepromValue(void *handle, unsigned addr, int bytes, uint32_t *out);

// Writes the low `bytes` (1..4) bytes of value, least significant first; stops
// at the first error. Writing must already be enabled.
int writeEepromValue(void *handle, unsigned addr, int bytes, uint32_t value);

}  // namespace camctl::f1024
