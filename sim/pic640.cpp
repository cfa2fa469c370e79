/*
 * Simulates the 640-family microcontroller. Bytes collect in a pending line until CR; then execute
 * logs the line, applies any injected fault, and answer parses and runs the command against the
 * sensor, settings and EEPROM arrays. The constructor seeds the EEPROM with sensor defaults,
 * settings defaults and a checked header. loadFromEeprom copies the saved words into the
 * registers, both at power-on and on the R command. Every public member takes the one mutex, and
 * receive releases it only while it waits out the reply delay.
 */
#include "pic640.h"

#include "model_table.h"

#include <zlib.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace kvsim {
namespace {

// A word holding this value is skipped by loadFromEeprom and by the reset report, so its register
// keeps whatever value it had.
constexpr uint16_t kNotSaved = 0xFFFF;
// Seed of the zlib CRC-32 over header bytes 0..29; makeHeader keeps bits 5..20 of the result as
// the check value.
constexpr uint32_t kHeaderCrcStart = 0x0A260872;
constexpr int kSaveSlots = 58;  // EEPROM words 1..58 hold saved sensor registers

// The sensor register held by saved word n, or -1 for an unused word.
int savedRegister(int n) {
    // Saved word n holds register n itself in these ranges, so words such as 0x0B and 0x18..0x2A
    // stay unused; only the last slot, 58 (0x3A), maps to a different register.
    if (n >= 0x01 && n <= 0x0A) return n;
    if (n >= 0x0C && n <= 0x17) return n;
    if (n >= 0x2B && n <= 0x2E) return n;
    if (n == 0x35) return n;
    if (n == kSaveSlots) return 0x3B;
    return -1;
}

// Power-on values of the sensor: full 640 x 480 window (columns start 16, rows
// start 2), blanking, free-running sync with an exposure of 602 lines (longer
// than the 527-line readout), gains at 8.
constexpr std::array<std::pair<int, uint16_t>, 14> kSensorDefaults{{
    {0x01, 2}, {0x02, 16}, {0x03, 483}, {0x04, 655}, {0x05, 94}, {0x06, 45}, {0x07, 5},
    {0x08, 1}, {0x09, 100}, {0x0A, 0}, {0x2B, 8}, {0x2C, 8}, {0x2D, 8}, {0x2E, 8},
}};

// Settings register 0: fast pixel clock (bit 1) and 10-bit ADC (bit 5); 1: one tap.
constexpr std::array<uint8_t, 4> kSettingsDefaults{0x22, 0x01, 0x00, 0x00};

// Little-endian: putLE(h, 2, 640, 2) stores 0x80 at h[2] and 0x02 at h[3].
void putLE(std::array<uint8_t, 32> &h, int offset, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) h[static_cast<size_t>(offset + i)] = static_cast<uint8_t>(value >> (8 * i));
}

std::string upper(std::string s) {
    // The cast to unsigned char keeps bytes above 0x7F from reaching toupper as negative values,
    // which is undefined behaviour.
    for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string lower(std::string s) {
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string hexLine(const char *fmt, unsigned v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

}  // namespace

std::array<uint8_t, 32> Pic640::makeHeader(uint32_t typeCode, uint32_t serial, uint16_t firmware,
                                           uint16_t clockUnits, uint8_t tapsBits, uint8_t triggerFlags) {
    // Bytes not set below (10..12 and 14..23) stay zero.
    std::array<uint8_t, 32> h{};
    putLE(h, 0, firmware, 2);
    putLE(h, 2, 640, 2);
    putLE(h, 4, 480, 2);
    putLE(h, 6, clockUnits, 2);
    h[8] = tapsBits;   // sensor taps
    h[9] = tapsBits;   // camera taps; low nibble = maximum bit depth
    h[13] = triggerFlags;
    putLE(h, 24, typeCode, 2);
    putLE(h, 26, serial, 4);
    // The check covers bytes 0..29 only, so it is computed last and excludes its own two bytes.
    uLong crc = crc32(kHeaderCrcStart, h.data(), 30);
    putLE(h, 30, static_cast<uint32_t>((crc >> 5) & 0xFFFF), 2);
    return h;
}

Pic640::Pic640(uint32_t typeCode, uint32_t serial) : typeCode_(typeCode) {
    const kvmodels::ModelRecord &model = kvmodels::lookupModel(typeCode);
    // The returned record's type code is compared as well, so a code whose lookup yields some
    // other record is refused.
    if (model.typeCode != typeCode || !kvmodels::isFamily640(model))
        throw std::invalid_argument("type code " + std::to_string(typeCode) + " is not a 640-family camera");

    // Words outside the saved slots, settings and header therefore read 0xFFFF.
    eeprom_.fill(kNotSaved);
    // In the byte view the high byte comes first, so byte 0 is 3 and byte 1 is 0.
    eeprom_[0] = 0x0300;  // size code 3: 256 bytes
    for (auto [reg, value] : kSensorDefaults) sensor_[static_cast<size_t>(reg)] = value;
    // Each mapped slot is filled, so none reads as not saved; registers without a default, such as
    // 0x0C..0x17, save 0 from the zeroed sensor_.
    for (int n = 1; n <= kSaveSlots; ++n) {
        int reg = savedRegister(n);
        if (reg >= 0) eeprom_[static_cast<size_t>(n)] = sensor_[static_cast<size_t>(reg)];
    }
    // Settings words keep the byte in their low half: 0x0022, 0x0001, 0x0000, 0x0000.
    for (int i = 0; i < kSettingsRegisters; ++i) eeprom_[static_cast<size_t>(0x40 + i)] = kSettingsDefaults[static_cast<size_t>(i)];

    // Counts steps of 5 kHz: a clock of 40 MHz gives lround(8000) = 8000.
    auto clockUnits = static_cast<uint16_t>(std::lround(model.clockMHz / 0.005));
    auto header = makeHeader(typeCode, serial, 0x20, clockUnits, 0x1A, 0x02);
    // Header bytes pair big-endian into words 112..127, byte 224 + i as the high half, matching
    // eepromBytes.
    for (int i = 0; i < 32; i += 2)
        eeprom_[static_cast<size_t>((kHeaderByte + i) / 2)] =
            static_cast<uint16_t>(header[static_cast<size_t>(i)] << 8 | header[static_cast<size_t>(i + 1)]);
    // This also fills settings_, which is zero until now.
    loadFromEeprom();
}

void Pic640::loadFromEeprom() {
    for (int n = 1; n <= kSaveSlots; ++n) {
        int reg = savedRegister(n);
        uint16_t w = eeprom_[static_cast<size_t>(n)];
        if (reg >= 0 && w != kNotSaved) sensor_[static_cast<size_t>(reg)] = w;
    }
    for (int i = 0; i < kSettingsRegisters; ++i) {
        uint16_t w = eeprom_[static_cast<size_t>(0x40 + i)];
        if (w != kNotSaved) settings_[static_cast<size_t>(i)] = static_cast<uint8_t>(w);
    }
}

// Bytes after the 256th of a line are dropped, but the line still runs at its CR; LF is not
// special and stays in the line.
void Pic640::receive(uint8_t byte, Output &out) {
    std::chrono::microseconds delay{0};
    {
        std::lock_guard lock(mutex_);
        if (byte != '\r') {
            if (pending_.size() < 256) pending_.push_back(static_cast<char>(byte));
            return;
        }
        delay = replyDelay_;
    }
    // The wait is outside the lock, so that state reads go on meanwhile.
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    std::lock_guard lock(mutex_);
    std::string line;
    // The swap leaves pending_ empty for the next line.
    line.swap(pending_);
    execute(line, out);
}

void Pic640::execute(const std::string &line, Output &out) {
    auto send = [&out](const std::string &s) {
        out.send(std::span(reinterpret_cast<const uint8_t *>(s.data()), s.size()));
    };
    // Empty lines are neither logged nor counted against a fault; they get CR and the prompt only.
    if (line.empty()) {
        ++emptyLines_;
        send(std::string("\r") + kPrompt);
        return;
    }
    // A host that sends lines without end must not grow the simulator without
    // end: at the limit the older half of the log goes.
    if (log_.size() >= kCommandLogLimit)
        log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(kCommandLogLimit / 2));
    // The line is logged before any fault applies, so faulted commands appear in the log too.
    log_.push_back(line);
    Fault fault = Fault::None;
    // Example: injectFault(Garbage, 2, 1) lets the next command pass, garbles the two after it,
    // then clears fault_.
    if (faultCount_ > 0 && faultAfter_ > 0) {
        --faultAfter_;
    } else if (faultCount_ > 0) {
        fault = fault_;
        if (--faultCount_ == 0) fault_ = Fault::None;
    }
    // A silent command changes no state and sends nothing.
    if (fault == Fault::Silence) return;
    if (fault == Fault::Garbage) {
        send(std::string("\x7f#~@?\x01!\r") + kPrompt);
        return;
    }

    std::string echo = line;
    // "V" is echoed as "?".
    if (fault == Fault::WrongEcho) echo = "?" + line.substr(1);
    if (fault == Fault::EchoCase) echo = lower(line);

    bool ok = true;
    // Skipping answer means a failing command changes nothing.
    std::string body = fault == Fault::StatusFail ? std::string() : answer(line, ok);
    if (fault == Fault::StatusFail) {
        // Value commands still deliver a value line before the failing status.
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
        if (c == 'G' || c == 'E') body = "0x0000\r";
        ok = false;
    }
    // Only value lines lose the prefix: "0x0002\r" becomes "0002\r"; the V and R bodies are
    // untouched.
    if (fault == Fault::ValueNoPrefix && body.rfind("0x", 0) == 0) body.erase(0, 2);
    // For "G 05C 01" at power-on: "G 05C 01\r0x0002\r00/00\r=>".
    send(echo + "\r" + body + (ok ? "00/00\r" : "01/00\r") + kPrompt);
}

// Executes one command line and returns the lines between echo and status.
std::string Pic640::answer(const std::string &line, bool &ok) {
    // Upper-casing lets commands and hex digits come in either case; the echo keeps the host's
    // spelling.
    std::string cmd = upper(line);
    unsigned a = 0, b = 0, c = 0;
    char tail = 0;
    // cmd is never empty here, since execute answers empty lines itself; every case that breaks
    // ends in "01/00".
    switch (cmd[0]) {
    case 'R':
        // R and V take no arguments: "R " with a trailing space fails.
        if (cmd != "R") break;
        {
            std::string reply;
            resetSequence(reply);
            return reply;
        }
    case 'V':
        if (cmd != "V") break;
        return "1.30\r";
    case 'G':
        // The trailing %c makes extra text fail the count: "G 05C 01 X" scans 3 fields and is
        // refused.
        if (std::sscanf(cmd.c_str(), "G %x %x %c", &a, &b, &tail) != 2 || a != kDeviceAddress ||
            b >= kSensorRegisters)
            break;
        return hexLine("0x%04X\r", sensor_[b]);
    case 'P':
        if (std::sscanf(cmd.c_str(), "P %x %x %x %c", &a, &b, &c, &tail) != 3 || a != kDeviceAddress ||
            b >= kSensorRegisters || c > 0xFFFF)
            break;
        // Only the register changes; it is saved only by a W to its EEPROM word.
        sensor_[b] = static_cast<uint16_t>(c);
        return {};
    case 'S':
        // Settings commands carry no device address.
        if (std::sscanf(cmd.c_str(), "S %x %x %c", &a, &b, &tail) != 2 || a >= kSettingsRegisters || b > 0xFF)
            break;
        settings_[a] = static_cast<uint8_t>(b);
        return {};
    case 'E':
        if (std::sscanf(cmd.c_str(), "E %x %c", &a, &tail) != 1 || a >= kEepromWords) break;
        return hexLine("0x%04X\r", eeprom_[a]);
    case 'W':
        if (std::sscanf(cmd.c_str(), "W %x %x %c", &a, &b, &tail) != 2 || a >= kEepromWords || b > 0xFFFF)
            break;
        // Registers see the new word only at the next R.
        eeprom_[a] = static_cast<uint16_t>(b);
        return {};
    default:
        break;
    }
    ok = false;
    return {};
}

// The restarted PIC reports every register it loads from the EEPROM as
// "register:value", then a closing line of another form.
void Pic640::resetSequence(std::string &reply) {
    // Reloading first makes the report show the values now in the registers.
    loadFromEeprom();
    for (int n = 1; n <= kSaveSlots; ++n) {
        int reg = savedRegister(n);
        // One "rr:vvvv" line per saved word, in word order, such as "01:0002\r".
        if (reg >= 0 && eeprom_[static_cast<size_t>(n)] != kNotSaved)
            reply += hexLine("%02X:", static_cast<unsigned>(reg)) + hexLine("%04X\r", sensor_[static_cast<size_t>(reg)]);
    }
    reply += "Reset done\r";
}

// Unlike the protocol path, which answers "01/00", an out-of-range index throws std::out_of_range
// here and in the setters below.
uint16_t Pic640::sensorRegister(int reg) const {
    std::lock_guard lock(mutex_);
    return sensor_.at(static_cast<size_t>(reg));
}

void Pic640::setSensorRegister(int reg, uint16_t value) {
    std::lock_guard lock(mutex_);
    sensor_.at(static_cast<size_t>(reg)) = value;
}

uint8_t Pic640::settingsRegister(int index) const {
    std::lock_guard lock(mutex_);
    return settings_.at(static_cast<size_t>(index));
}

void Pic640::setSettingsRegister(int index, uint8_t value) {
    std::lock_guard lock(mutex_);
    settings_.at(static_cast<size_t>(index)) = value;
}

uint16_t Pic640::eepromWord(int word) const {
    std::lock_guard lock(mutex_);
    return eeprom_.at(static_cast<size_t>(word));
}

void Pic640::setEepromWord(int word, uint16_t value) {
    std::lock_guard lock(mutex_);
    eeprom_.at(static_cast<size_t>(word)) = value;
}

std::array<uint8_t, 2 * Pic640::kEepromWords> Pic640::eepromBytes() const {
    std::lock_guard lock(mutex_);
    std::array<uint8_t, 2 * kEepromWords> bytes{};
    for (size_t w = 0; w < eeprom_.size(); ++w) {
        bytes[2 * w] = static_cast<uint8_t>(eeprom_[w] >> 8);
        bytes[2 * w + 1] = static_cast<uint8_t>(eeprom_[w]);
    }
    return bytes;
}

// Touches only words 112..127; other EEPROM words are left alone.
void Pic640::setHeaderBytes(const std::array<uint8_t, 32> &header) {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < 32; i += 2)
        eeprom_[(kHeaderByte + i) / 2] = static_cast<uint16_t>(header[i] << 8 | header[i + 1]);
}

// Returns a copy taken under the lock.
std::vector<std::string> Pic640::commandLog() const {
    std::lock_guard lock(mutex_);
    return log_;
}

int Pic640::emptyLines() const {
    std::lock_guard lock(mutex_);
    return emptyLines_;
}

void Pic640::clearLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
    emptyLines_ = 0;
}

void Pic640::setReplyDelay(std::chrono::microseconds delay) {
    std::lock_guard lock(mutex_);
    replyDelay_ = delay;
}

void Pic640::injectFault(Fault fault, int count, int after) {
    std::lock_guard lock(mutex_);
    // A count of zero or less clears the fault; a negative `after` counts as zero.
    fault_ = count > 0 ? fault : Fault::None;
    faultCount_ = count > 0 ? count : 0;
    faultAfter_ = after > 0 ? after : 0;
}

}  // namespace kvsim
