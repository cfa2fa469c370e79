// The state dump of a simulated 1024-family camera.
#include "camera1024.h"
#include "json_writer.h"

namespace kvsim {

// The lock is held for the whole dump, so a transport thread cannot change registers, banks,
// memories or counters between two keys of one object.
void Camera1024::writeState(std::ostream &out) const {
    std::lock_guard lock(mutex_);
    // Registers as the host reads them: 48..63 come from the bank that
    // register 47 selects.
    std::array<uint8_t, 64> hostView = regs_;
    // A register 47 value of 5 or more selects no bank, and 48..63 then show regs_ unchanged; with
    // 2, banks_[2][0] lands at index 48.
    const uint8_t bank = regs_[47];
    if (bank < banks_.size())
        for (size_t i = 48; i < 64; ++i) hostView[i] = banks_[bank][i - 48];
    out << '{';
    json::key(out, "family", true);
    out << 1024;
    json::key(out, "type");
    out << model_.typeCode;
    json::key(out, "serial");
    out << options_.serial;
    json::key(out, "registers");
    json::array(out, hostView);
    json::key(out, "banks");
    out << '[';
    for (size_t b = 0; b < banks_.size(); ++b) {
        if (b != 0) out << ',';
        json::array(out, banks_[b]);
    }
    out << ']';
    json::key(out, "bank_register6");
    // The cast makes the stream write a number rather than the byte as a character.
    out << static_cast<int>(bankReg6_);
    json::key(out, "eeprom");
    json::array(out, eeprom_);
    json::key(out, "second_memory");
    json::array(out, second_);
    json::key(out, "dac");
    json::array(out, dac_);
    json::key(out, "lut");
    json::array(out, lut_);
    json::key(out, "exchanges");
    out << exchanges_;
    json::key(out, "eeprom_writes");
    out << eepromWrites_;
    json::key(out, "resets");
    out << resets_;
    // The object ends with a newline.
    out << "}\n";
}

}  // namespace kvsim
