// The microcontroller of a 640-family camera: a line-oriented ASCII command
// protocol on the serial control channel, 128 sensor registers behind bus device
// 0x05C, four settings registers of its own and a 128-word configuration EEPROM.
//
// Usage: construct with a 640-family type code (18, 19, 50, 51, 55, 56) and feed
// it the host's bytes one by one; answers go to the given Output.
//
//     kvsim::Pic640 pic(18);
//     pic.receive('V', out); pic.receive('\r', out);   // out gets "V\r1.30\r00/00\r=>"
//
// Wire format: the host sends a command line ended by CR; the PIC returns the
// line as its echo, then value lines "0x%04X" and a status line "%02X/%02X"
// (first field 0 = success), every line ended by a single CR, and finally the
// prompt "=>" without a line end. The commands:
//   R                reset: "%x:%x" lines, "Reset done", registers reloaded
//   V                firmware version: "1.30", status
//   G 05C rr         read sensor register rr: value, status
//   P 05C rr vvvv    write sensor register rr: status
//   S ii vv          write settings register ii (0..3): status
//   E ww             read EEPROM word ww: value, status
//   W ww vvvv        write EEPROM word ww (0..7F): status
// Anything else, a bad device address or an index out of range gives "01/00".
//
// The EEPROM byte view puts word w at bytes 2w (high byte) and 2w + 1 (low byte).
// Byte 0 holds size code 3 (256 bytes); bytes 224..255 hold a valid header.
// Words 1..58 hold the saved sensor registers (word 58 holds register 0x3B,
// 0xFFFF = not saved) and words 0x40..0x43 the settings registers; power-on and
// reset load them.
//
// All public members are thread-safe: tests inspect and change the state while
// a transport thread feeds bytes.
#pragma once

#include "device.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace kvsim {

class Pic640 : public Device {
public:
    // Misbehaviour for the next commands (empty lines do not count).
    enum class Fault {
        None,
        WrongEcho,      // the echo names another command
        EchoCase,       // the echo is in lower case
        StatusFail,     // the status line is "01/00" (nothing is changed)
        ValueNoPrefix,  // the value line lacks its "0x"
        Silence,        // no answer at all, not even the prompt
        Garbage,        // a line of noise instead of the whole answer
    };

    static constexpr int kDeviceAddress = 0x05C;
    static constexpr int kSensorRegisters = 128;
    static constexpr int kSettingsRegisters = 4;
    static constexpr int kEepromWords = 128;
    static constexpr int kHeaderByte = 224;  // first header byte of the byte view
    static constexpr size_t kCommandLogLimit = size_t{1} << 16;

    // A camera of the given 640-family type code; throws std::invalid_argument
    // for a type code outside the family.
    explicit Pic640(uint32_t typeCode = 18, uint32_t serial = 4711);

    void receive(uint8_t byte, Output &out) override;
    // {"family":640,"type","sensor","settings","eeprom" (words),"commands"}
    void writeState(std::ostream &out) const override;

    // The prompt a freshly powered PIC sends; transports may send it on connect.
    static constexpr const char *kPrompt = "=>";

    uint32_t typeCode() const { return typeCode_; }

    uint16_t sensorRegister(int reg) const;
    void setSensorRegister(int reg, uint16_t value);
    uint8_t settingsRegister(int index) const;
    void setSettingsRegister(int index, uint8_t value);
    uint16_t eepromWord(int word) const;
    void setEepromWord(int word, uint16_t value);
    // The EEPROM as 256 bytes (word w at 2w high, 2w + 1 low).
    std::array<uint8_t, 2 * kEepromWords> eepromBytes() const;
    // Writes 32 header bytes at bytes 224..255 (e.g. to break the check value).
    void setHeaderBytes(const std::array<uint8_t, 32> &header);

    // The command lines received, in order, without their CR; empty lines are
    // counted apart, since a host sends them only to resynchronise. Only the
    // newest lines are kept (at most kCommandLogLimit).
    std::vector<std::string> commandLog() const;
    int emptyLines() const;
    void clearLog();

    // Applies `fault` to the next `count` commands after `after` normal ones.
    void injectFault(Fault fault, int count = 1, int after = 0);

    // Delays the answer to every command line, as a slow line would.
    void setReplyDelay(std::chrono::microseconds delay);

    // Builds a valid 32-byte header (current layout, correct check value).
    static std::array<uint8_t, 32> makeHeader(uint32_t typeCode, uint32_t serial, uint16_t firmware,
                                              uint16_t clockUnits, uint8_t tapsBits, uint8_t triggerFlags);

private:
    void execute(const std::string &line, Output &out);
    std::string answer(const std::string &line, bool &ok);
    void loadFromEeprom();
    void resetSequence(std::string &reply);

    mutable std::mutex mutex_;
    std::chrono::microseconds replyDelay_{0};
    uint32_t typeCode_;
    std::string pending_;
    std::array<uint16_t, kSensorRegisters> sensor_{};
    std::array<uint8_t, kSettingsRegisters> settings_{};
    std::array<uint16_t, kEepromWords> eeprom_{};
    std::vector<std::string> log_;
    int emptyLines_ = 0;
    Fault fault_ = Fault::None;
    int faultCount_ = 0;
    int faultAfter_ = 0;
};

}  // namespace kvsim
