// Moving a HexImage between the file and a camera EEPROM: reading the dumped
// ranges and programming the bytes that the file gives.
#pragma once

#include "hex_image.h"

#include <functional>
#include <vector>

namespace kvhex {

// Byte access to one camera's EEPROM. Results follow the library: a byte value
// >= 0 or a negative code.
class EepromPort {
public:
    virtual ~EepromPort() = default;
    virtual int readByte(unsigned address) = 0;
    virtual int writeByte(unsigned address, uint8_t value) = 0;
    virtual int writeEnable(bool on) = 0;
};

// EepromPort over an open camctl camera handle.
class CamctlEeprom final : public EepromPort {
public:
    explicit CamctlEeprom(void *handle) : handle_(handle) {}
    int readByte(unsigned address) override;
    int writeByte(unsigned address, uint8_t value) override;
    int writeEnable(bool on) override;

private:
    void *handle_;
};

// Receives progress 0..99; a non-zero answer stops the transfer.
using Progress = std::function<int(int percent)>;

// Bytes per EEPROM size code (byte 0 of the EEPROM), or -891 for an unknown code.
int eepromSizeFromCode(int code);

// Reads every address flagged "to read" or "also read" into the image.
// Count of bytes read, the first negative read code, or -1 when cancelled.
int readImage(HexImage &image, EepromPort &port, const Progress &progress = {});

// Writes every address flagged "to write", clearing its flags as it goes. Write
// access is switched on before and off after, also after a failure. Count of
// addresses visited, the first negative write code, or -862 when cancelled.
// `written`, when given, receives the count of bytes written, also when the
// programming stopped half-way.
int programImage(HexImage &image, EepromPort &port, const Progress &progress = {}, int *written = nullptr);

// Address ranges of the Tools menu dumps for an EEPROM of `size` bytes (> 0).
std::vector<AddressRange> dumpRanges(int size, int firmwareVersion, bool settingsOnly);

// The same for a 640-family camera, whose microcontroller keeps 128 words of
// 16 bits (word w at bytes 2w, its high byte, and 2w + 1): the whole EEPROM,
// or the settings it stores as power-on defaults, words 1 to 58 (the sensor
// registers of the same numbers) and 0x40 to 0x42 (its settings registers).
std::vector<AddressRange> dumpRanges640(int size, bool settingsOnly);

}  // namespace kvhex
