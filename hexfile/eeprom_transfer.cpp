/*
 * Moves bytes between a HexImage and a camera EEPROM through EepromPort, whose camctl form passes
 * each call to the library with its handle. readImage and programImage walk every address, act
 * only on flagged ones, update their flags and report progress at each address. Programming is
 * bracketed by switching write access on and off. The range functions choose which addresses the
 * Tools dumps cover.
 */
#include "eeprom_transfer.h"

#include "camctl.h"
#include "eeprom_layout.h"

namespace kvhex {

int CamctlEeprom::readByte(unsigned address) { return kvReadEeprom(handle_, address); }
int CamctlEeprom::writeByte(unsigned address, uint8_t value) { return kvWriteEeprom(handle_, address, value); }
int CamctlEeprom::writeEnable(bool on) { return kvEepromWriteEnable(handle_, on ? 1 : 0); }

int eepromSizeFromCode(int code) {
    int bytes = kvmodels::eepromBytesForCode(code);
    return bytes > 0 ? bytes : KV_ERR_EEPROM_SIZE;
}

namespace {
int percentOf(uint32_t address, uint32_t size) {
    // The 64-bit product keeps large sizes from overflowing, and the result stays within 0..98.
    // For size 2048, address 2047 gives 2047*99/2048 = 98.
    return static_cast<int>((static_cast<uint64_t>(address) * 99) / size);
}
}  // namespace

int readImage(HexImage &image, EepromPort &port, const Progress &progress) {
    int count = 0;
    for (uint32_t a = 0; a < image.size; ++a) {
        if (image.flags[a] & (kToRead | kAlsoRead)) {
            int v = port.readByte(a);
            if (v < 0) return v;
            image.data[a] = static_cast<uint8_t>(v);
            // Only kToRead is cleared, so an address flagged kAlsoRead is read again on a later
            // pass.
            image.flags[a] &= static_cast<uint8_t>(~kToRead);
            ++count;
        }
        if (progress && progress(percentOf(a, image.size)) != 0) return -1;
    }
    return count;
}

int programImage(HexImage &image, EepromPort &port, const Progress &progress, int *written) {
    int count = 0;
    if (written != nullptr) *written = 0;
    int rc = port.writeEnable(true);
    if (rc < 0) {
        port.writeEnable(false);
        return rc;
    }
    int result = 0;
    uint32_t a = 0;
    for (; a < image.size; ++a) {
        if (image.flags[a] & kToWrite) {
            rc = port.writeByte(a, image.data[a]);
            if (rc < 0) {
                result = rc;
                break;
            }
            image.flags[a] &= static_cast<uint8_t>(~(kToRead | kToWrite));
            ++count;
            if (written != nullptr) *written = count;
        }
        if (progress && progress(percentOf(a, image.size)) != 0) {
            result = KV_ERR_CANCELLED;
            break;
        }
    }
    port.writeEnable(false);
    // After a full loop `a` equals image.size, so success reports addresses visited, not bytes
    // written.
    return result < 0 ? result : static_cast<int>(a);
}

std::vector<AddressRange> dumpRanges(int size, int firmwareVersion, bool settingsOnly) {
    if (size <= 0) return {};
    // A 2048-byte EEPROM dumps its first 1 KiB and last 32 bytes. Its settings ranges change with
    // firmware above version 15.
    if (size == 2048) {
        if (!settingsOnly) return {{0x000, 0x3FF}, {0x7E0, 0x7FF}};
        if (firmwareVersion > 15) return {{0x001, 0x002}, {0x015, 0x04A}, {0x05D, 0x0AC}};
        return {{0x035, 0x04A}, {0x059, 0x0AC}};
    }
    if (!settingsOnly) return {{0, static_cast<unsigned>(size - 1)}};
    return {{0x002, 0x020}, {0x056, 0x07F}};
}

std::vector<AddressRange> dumpRanges640(int size, bool settingsOnly) {
    if (size <= 0) return {};
    if (!settingsOnly) return {{0, static_cast<unsigned>(size - 1)}};
    return {{0x002, 0x075}, {0x080, 0x085}};
}

}  // namespace kvhex
