// A simulated 1024-family camera: 64 eight-bit registers reached with the binary
// register protocol, a 2048-byte EEPROM behind registers 0..4, a second memory
// (ADC offsets, LUT slots) reached in bank mode, the live LUT memory, the DAC
// and the mask banks of registers 48..63. It knows nothing of transports: bytes
// come in through receive() and replies leave through the given Output.
//
// Every public accessor takes the model's lock, so tests may read and change
// the camera while a transport thread serves it.
#pragma once

#include "device.h"
#include "eeprom1024_image.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kvsim {

// What the camera does to the next replies instead of answering normally.
enum class Fault {
    None,
    Silent,           // no reply at all; the host byte is lost
    Nak,              // 0x15; the host byte is dropped
    Garbage,          // 0x5A instead of the reply; the host byte is dropped
    StatusSerial,     // 0x18 with link status bit 0 (serial error) set
    StatusRegister,   // 0x18 with link status bit 1 (unimplemented register) set
    StatusClear       // 0x18 with no status bit set; the host byte is taken as usual
};

// One host byte and the reply the camera gave (nullopt: none).
struct WireEntry {
    uint8_t host;
    std::optional<uint8_t> reply;
};

struct Camera1024Options {
    uint32_t serial = 1000;
    HeaderVariant header = HeaderVariant::Current;
    std::chrono::microseconds eepromBusyTime{3000};   // busy bit after each EEPROM write
    std::chrono::microseconds resetBusyTime{30000};   // reset bit after a reset starts
};

class Camera1024 : public Device {
public:
    static constexpr uint8_t kAck = 0x06;
    static constexpr uint8_t kNak = 0x15;
    static constexpr uint8_t kStatusReply = 0x18;
    static constexpr uint8_t kGarbage = 0x5A;
    static constexpr size_t kSecondMemorySize = 2048;

    // Throws std::invalid_argument for a type code outside the 1024 family.
    explicit Camera1024(uint32_t typeCode, Camera1024Options options = {});

    void receive(uint8_t byte, Output &out) override;
    // {"family":1024,"type","serial","registers" (host view: 48..63 of the
    // selected bank),"banks","bank_register6","eeprom","second_memory","dac",
    // "lut","exchanges","eeprom_writes","resets"}
    void writeState(std::ostream &out) const override;

    const kvmodels::ModelRecord &model() const { return model_; }
    const HeaderValues &headerValues() const { return header_; }

    // Registers as the camera holds them. For 48..63 the bank selected by
    // register 47 is reached; for 6 in bank mode the bank-side register 6.
    // Register 4 reads the live status bits (EEPROM busy, reset in progress).
    uint8_t reg(int r) const;
    void setReg(int r, uint8_t v);
    // Registers 48..63 of one mask bank (0..4), whatever register 47 selects.
    uint8_t bankReg(int bank, int r) const;
    void setBankReg(int bank, int r, uint8_t v);

    uint8_t eeprom(unsigned addr) const;
    void setEeprom(unsigned addr, uint8_t v);
    Eeprom1024 eepromImage() const;
    void setEepromImage(const Eeprom1024 &image);
    bool eepromWriteEnabled() const;

    uint8_t secondMemory(unsigned addr) const;
    void setSecondMemory(unsigned addr, uint8_t v);

    // Live LUT memory (empty without a LUT).
    size_t lutSize() const;
    uint8_t lut(unsigned index) const;
    void setLut(unsigned index, uint8_t v);

    // DAC code (10 bit) in force per channel: the EEPROM default after power-on or
    // reset, then the last word latched through registers 8/9.
    int dac(int channel) const;
    int dacWrites() const;

    // Reloads registers, mask banks and DAC from the EEPROM, as at power-on.
    void powerOn();

    // Fault injection: the next `count` replies (-1: all) after `after` normal
    // ones are replaced by `fault`. Fault::None clears it.
    void injectFault(Fault fault, int count = 1, int after = 0);
    void setEepromStuckBusy(bool stuck);
    void setReplyDelay(std::chrono::microseconds delay);

    // Counters: host bytes received (each one is an exchange), EEPROM writes
    // performed, resets started.
    uint64_t exchanges() const;
    int eepromWrites() const;
    int resets() const;
    void resetCounters();

    // The wire log: every host byte with its reply, oldest first.
    std::vector<WireEntry> wireLog() const;
    void clearWireLog();
    // Host bytes only, convenient for comparing with an expected sequence.
    std::vector<uint8_t> hostBytes() const;

private:
    using Clock = std::chrono::steady_clock;

    std::optional<uint8_t> handleByte(uint8_t byte);
    std::optional<uint8_t> applyFault(uint8_t byte);
    uint8_t readRegister(int r);
    uint8_t writeRegister(int r, uint8_t v);  // returns the reply
    bool implemented(int r) const;
    uint8_t statusRegister() const;
    void runEepromCommand();
    void startReset();
    void reloadFromEeprom();
    void latchDac(uint8_t reg9);
    unsigned lutIndex() const;
    bool lutOpen() const;
    bool bankMode() const { return (regs_[14] & 1) != 0; }
    void log(uint8_t host, std::optional<uint8_t> reply);

    const kvmodels::ModelRecord &model_;
    HeaderValues header_;
    Camera1024Options options_;

    mutable std::mutex mutex_;
    std::array<uint8_t, 64> regs_{};
    uint8_t bankReg6_ = 0;  // register 6 as seen in bank mode: bit 0 LUT open, bits 1-2 active LUT
    std::array<std::array<uint8_t, 16>, 5> banks_{};
    Eeprom1024 eeprom_{};
    std::array<uint8_t, kSecondMemorySize> second_{};
    std::vector<uint8_t> lut_;
    std::array<int, 8> dac_{};
    int dacWrites_ = 0;
    bool writeEnabled_ = false;
    Clock::time_point eepromBusyUntil_{};
    Clock::time_point resetBusyUntil_{};
    bool stuckBusy_ = false;

    // Write sequence: the register being written and the low nibble received.
    enum class WriteStage { Idle, HaveRegister, HaveLow } stage_ = WriteStage::Idle;
    int writeReg_ = 0;
    uint8_t writeLow_ = 0;

    Fault fault_ = Fault::None;
    int faultCount_ = 0;
    int faultAfter_ = 0;
    std::chrono::microseconds replyDelay_{0};

    uint64_t exchanges_ = 0;
    int eepromWrites_ = 0;
    int resets_ = 0;
    std::vector<WireEntry> wireLog_;
};

}  // namespace kvsim
