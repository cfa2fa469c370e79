/*
 * Simulates a 1024-family camera on a byte-wise serial link. Each host byte goes through receive,
 * which, under one mutex, counts it, passes it through any injected fault, answers it through the
 * register state machine and logs the exchange; the reply is then sent outside the lock after an
 * optional delay. Register reads and writes reach an EEPROM image, a second memory that holds LUT
 * slots, a live LUT, mask banks and DAC channels, with timed busy bits for EEPROM writes and
 * resets. The public accessors let a test inspect or set that state, inject faults and read the
 * counters and the wire log, each under the same mutex.
 */
#include "camera1024.h"

#include <stdexcept>
#include <thread>

namespace kvsim {
namespace {

// Register numbers as they appear in the six-bit address field of a host byte; bank registers
// start at 48, and register 47 selects their bank.
constexpr int kRegEepromData = 0;
constexpr int kRegEepromAddr = 1;
constexpr int kRegEepromCmd = 2;
constexpr int kRegEepromStrobe = 3;
constexpr int kRegStatus = 4;
constexpr int kRegLinkStatus = 5;
constexpr int kRegControl6 = 6;
constexpr int kRegData8 = 8;
constexpr int kRegIndexLow = 9;
constexpr int kRegIndexHigh = 10;
constexpr int kRegMaskSelect = 47;
constexpr int kFirstBankReg = 48;

// Bits of link status register 5, set by a malformed write sequence or by an access to a register
// that does not exist.
constexpr uint8_t kLinkSerialError = 0x01;
constexpr uint8_t kLinkBadRegister = 0x02;

// The wire log holds at most 2^20 entries; when it is full, the older half is dropped at once, so
// trimming happens once per 524288 exchanges rather than on every byte.
constexpr size_t kWireLogLimit = size_t{1} << 20;

// Only an exact 1024-family record is accepted: a lookup that gives typeCode 0, a record with
// another type code or a 640-family record throws.
const kvmodels::ModelRecord &modelFor(uint32_t typeCode) {
    const auto &m = kvmodels::lookupModel(typeCode);
    if (m.typeCode == 0 || m.typeCode != typeCode || kvmodels::isFamily640(m))
        throw std::invalid_argument("type code " + std::to_string(typeCode) + " is not a 1024-family model");
    return m;
}

}  // namespace

Camera1024::Camera1024(uint32_t typeCode, Camera1024Options options)
    : model_(modelFor(typeCode)), header_(headerValuesFor(model_, options.serial)), options_(options) {
    eeprom_ = buildEeprom1024(header_, options_.header);
    // lutFlags packs the LUT layout: bits 0-3 are log2 of the entry count and bits 4-7 the number
    // of stored slots. For 0x2A, the LUT has 1024 entries and two slots.
    if (header_.lutFlags != 0) {
        lut_.assign(size_t{1} << (header_.lutFlags & 0xF), 0);
        // Every stored slot starts as the identity curve from 10 bits to 8.
        const size_t n = lut_.size();
        const size_t slots = (header_.lutFlags >> 4) & 0xF;
        // Slots that would run past the second memory are skipped. With n 1024, entry k gets
        // k*256/1024, so entries 0..3 map to 0 and entry 1023 to 255.
        for (size_t s = 0; s < slots && (s + 1) * n <= second_.size(); ++s)
            for (size_t k = 0; k < n; ++k) second_[s * n + k] = static_cast<uint8_t>(k * 256 / n);
    } else {
        // Models without a LUT get factory ADC offsets in the second memory, starting at byte 3.
        for (size_t i = 0; i < kFactoryAdcOffsets.size(); ++i) second_[3 + i] = kFactoryAdcOffsets[i];
    }
    // Runs after both memories are filled, because powerOn reads registers, banks, DAC values and
    // the live LUT from them.
    powerOn();
}

// ---- Wire ----------------------------------------------------------------------

void Camera1024::receive(uint8_t byte, Output &out) {
    // All state is touched inside the lock; the delay and the send happen outside it, so a slow
    // reply does not hold up other callers of the accessors.
    std::optional<uint8_t> reply;
    std::chrono::microseconds delay{0};
    {
        std::lock_guard lock(mutex_);
        ++exchanges_;
        reply = applyFault(byte);
        log(byte, reply);
        delay = replyDelay_;
    }
    // A silent fault sends nothing and skips the delay as well.
    if (!reply) return;
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    out.send(std::span<const uint8_t>(&*reply, 1));
}

std::optional<uint8_t> Camera1024::applyFault(uint8_t byte) {
    if (fault_ == Fault::None) return handleByte(byte);
    if (faultAfter_ > 0) {
        --faultAfter_;
        return handleByte(byte);
    }
    const Fault f = fault_;
    // count counts faulted bytes. With count 2 and after 1, the first byte is handled normally,
    // the next two are faulted and the fault then clears. A negative count never reaches zero, so
    // the fault stays.
    if (faultCount_ > 0 && --faultCount_ == 0) fault_ = Fault::None;
    // StatusClear still lets the camera act on the byte but answers with the status reply instead
    // of the real answer.
    if (f == Fault::StatusClear) {
        handleByte(byte);
        return kStatusReply;
    }
    // A faulted byte is lost to the camera: a write in progress starts over.
    stage_ = WriteStage::Idle;
    switch (f) {
    case Fault::Silent: return std::nullopt;
    case Fault::Nak: return kNak;
    case Fault::Garbage: return kGarbage;
    // Status faults also set the bit the host finds when it then reads register 5.
    case Fault::StatusSerial: regs_[kRegLinkStatus] |= kLinkSerialError; return kStatusReply;
    case Fault::StatusRegister: regs_[kRegLinkStatus] |= kLinkBadRegister; return kStatusReply;
    case Fault::StatusClear:
    case Fault::None: break;
    }
    return handleByte(byte);
}

std::optional<uint8_t> Camera1024::handleByte(uint8_t byte) {
    const int r = byte & 0x3F;
    auto serialError = [this]() -> uint8_t {
        regs_[kRegLinkStatus] |= kLinkSerialError;
        stage_ = WriteStage::Idle;
        return kStatusReply;
    };
    // The top two bits give the byte's role and the low six the register: 0x00 read, 0x40 write
    // start, 0x80 low nibble, 0xC0 high nibble. Writing 0xA5 to register 10 takes 0x4A, 0x85 and
    // 0xCA.
    switch (byte & 0xC0) {
    case 0x00:  // read; a write in progress goes on after it (the host reads
                // link status register 5 when a write byte was answered with 0x18)
        if (!implemented(r)) {
            regs_[kRegLinkStatus] |= kLinkBadRegister;
            return kStatusReply;
        }
        return readRegister(r);
    case 0x40:  // start of a write
        if (!implemented(r)) {
            regs_[kRegLinkStatus] |= kLinkBadRegister;
            stage_ = WriteStage::Idle;
            return kStatusReply;
        }
        writeReg_ = r;
        stage_ = WriteStage::HaveRegister;
        return kAck;
    case 0x80:  // low nibble
        // Nibble bytes carry four data bits: bits 4-5 must be zero and the stages must come in
        // order, or the write is abandoned with a serial error.
        if ((byte & 0x30) != 0 || stage_ != WriteStage::HaveRegister) return serialError();
        writeLow_ = byte & 0x0F;
        stage_ = WriteStage::HaveLow;
        return kAck;
    default:  // high nibble: the write takes effect
        if ((byte & 0x30) != 0 || stage_ != WriteStage::HaveLow) return serialError();
        stage_ = WriteStage::Idle;
        // The value is assembled only when the high nibble arrives, and writeRegister's answer is
        // the reply that ends the sequence.
        return writeRegister(writeReg_, static_cast<uint8_t>((byte & 0x0F) << 4 | writeLow_));
    }
}

void Camera1024::log(uint8_t host, std::optional<uint8_t> reply) {
    if (wireLog_.size() >= kWireLogLimit)
        wireLog_.erase(wireLog_.begin(), wireLog_.begin() + static_cast<std::ptrdiff_t>(kWireLogLimit / 2));
    wireLog_.push_back({host, reply});
}

// ---- Registers -------------------------------------------------------------------

bool Camera1024::implemented(int r) const {
    // Registers 0-33 and the bank select always exist. Bank registers exist only while register 47
    // names a valid bank, so a bad selection reports a bad register instead of indexing the banks.
    if (r <= 33 || r == kRegMaskSelect) return true;
    if (r >= kFirstBankReg) return regs_[kRegMaskSelect] < banks_.size();
    return false;
}

uint8_t Camera1024::statusRegister() const {
    const auto now = Clock::now();
    uint8_t s = 0;
    // Bit 1 is EEPROM busy (a write within eepromBusyTime, or forced stuck) and bit 0 is reset
    // busy; both are computed from the clock on each read, not stored.
    if (stuckBusy_ || now < eepromBusyUntil_) s |= 0x02;
    if (now < resetBusyUntil_) s |= 0x01;
    return s;
}

// The LUT port is open when the model has a LUT and bit 0 of register 6 is set on either the
// normal side or the bank side.
bool Camera1024::lutOpen() const { return !lut_.empty() && ((regs_[kRegControl6] | bankReg6_) & 1) != 0; }

unsigned Camera1024::lutIndex() const {
    // Registers 9 and 10 form a little-endian index: 9 = 0x34 and 10 = 0x01 address entry 0x134.
    return static_cast<unsigned>(regs_[kRegIndexLow] | regs_[kRegIndexHigh] << 8);
}

uint8_t Camera1024::readRegister(int r) {
    switch (r) {
    case kRegStatus: return statusRegister();
    // In bank mode, register 6 is a separate byte, so bank-side settings such as the LUT slot
    // leave the normal register 6 untouched.
    case kRegControl6: return bankMode() ? bankReg6_ : regs_[kRegControl6];
    case kRegData8:
        // With the LUT open, register 8 reads the entry at the index, and an index past the end
        // reads 0.
        if (lutOpen()) return lutIndex() < lut_.size() ? lut_[lutIndex()] : 0;
        return regs_[kRegData8];
    default:
        if (r >= kFirstBankReg) return banks_[regs_[kRegMaskSelect]][static_cast<size_t>(r - kFirstBankReg)];
        return regs_[static_cast<size_t>(r)];
    }
}

uint8_t Camera1024::writeRegister(int r, uint8_t v) {
    switch (r) {
    case kRegEepromStrobe:
        regs_[kRegEepromStrobe] = v;
        // Writing 0 to the strobe register runs the command held in register 2; any other value is
        // only stored.
        if (v == 0) runEepromCommand();
        break;
    // Any write to the status register starts a reset, whatever the value.
    case kRegStatus: startReset(); break;
    // Writing a 1 clears that bit: writing 0x01 clears the serial error bit and leaves the
    // bad-register bit.
    case kRegLinkStatus: regs_[kRegLinkStatus] &= static_cast<uint8_t>(~v); break;
    case kRegControl6:
        if (bankMode())
            bankReg6_ = v;
        else
            regs_[kRegControl6] = v;
        break;
    case kRegData8:
        regs_[kRegData8] = v;
        // Register 8 keeps the byte as well, so a read with the LUT closed returns the last byte
        // written.
        if (lutOpen() && lutIndex() < lut_.size()) lut_[lutIndex()] = v;
        break;
    case kRegIndexLow:
        regs_[kRegIndexLow] = v;
        // With the LUT closed, a register 9 value with bit 5 set latches a DAC channel; with the
        // LUT open, register 9 is only the low byte of the index.
        if (!lutOpen() && (v & 0x20) != 0) latchDac(v);
        break;
    default:
        if (r >= kFirstBankReg)
            banks_[regs_[kRegMaskSelect]][static_cast<size_t>(r - kFirstBankReg)] = v;
        else
            regs_[static_cast<size_t>(r)] = v;
    }
    return kAck;
}

// Register 8 holds DAC code bits 0-7; register 9 = 0x20 | channel << 2 | code bits 8-9.
void Camera1024::latchDac(uint8_t reg9) {
    const int channel = (reg9 >> 2) & 7;
    // A ten-bit code: register 8 = 0x34 with register 9 = 0x2E (channel 3, high bits 2) sets
    // channel 3 to 0x234.
    dac_[static_cast<size_t>(channel)] = (reg9 & 3) << 8 | regs_[kRegData8];
    ++dacWrites_;
}

// ---- EEPROM and second memory ------------------------------------------------------

void Camera1024::runEepromCommand() {
    const uint8_t cmd = regs_[kRegEepromCmd];
    // An eleven-bit address made of command bits 0-2 above register 1, so command 0x13 with
    // register 1 = 0x40 reads address 0x340.
    const unsigned addr = static_cast<unsigned>((cmd & 7) << 8 | regs_[kRegEepromAddr]);
    // Bank mode sends the same commands to the second memory, where the LUT slots live.
    uint8_t *mem = bankMode() ? second_.data() : eeprom_.data();
    const auto now = Clock::now();
    if (cmd & 0x10) {
        regs_[kRegEepromData] = mem[addr];
    } else if (cmd & 0x08) {
        // Like the real part: writes while busy or without the latch are lost.
        if (!writeEnabled_ || stuckBusy_ || now < eepromBusyUntil_) return;
        mem[addr] = regs_[kRegEepromData];
        ++eepromWrites_;
        // A write does not clear the latch, but it makes the part busy, so a second write within
        // eepromBusyTime is dropped.
        eepromBusyUntil_ = now + options_.eepromBusyTime;
    } else if (cmd == 6) {
        writeEnabled_ = true;
    } else if (cmd == 0) {
        writeEnabled_ = false;
    }
}

// A reset in bank mode reloads the live LUT from the slot selected in bank-side
// register 6 bits 1-2; otherwise the saved registers, mask banks and DAC defaults
// reload from the EEPROM. The reset bit stays set for a while either way.
void Camera1024::startReset() {
    ++resets_;
    stage_ = WriteStage::Idle;
    resetBusyUntil_ = Clock::now() + options_.resetBusyTime;
    if (!bankMode()) {
        reloadFromEeprom();
        return;
    }
    if (lut_.empty()) return;
    const size_t n = lut_.size();
    const size_t slots = (header_.lutFlags >> 4) & 0xF;
    // Register 6 bits 1-2 pick the slot, masked by slots - 1: with four slots and bank register 6
    // = 0x04, (0x04 >> 1) & 3 = 2 and 2 & 3 = 2.
    const size_t slot = slots == 0 ? 0 : ((bankReg6_ >> 1) & 3) & (slots - 1);
    for (size_t k = 0; k < n && slot * n + k < second_.size(); ++k) lut_[k] = second_[slot * n + k];
}

void Camera1024::reloadFromEeprom() {
    // EEPROM layout as read here: bytes 1 and 2 restore registers 6 and 7, bytes 53-74 restore
    // registers 12-33, the DAC defaults start at byte 21, and the mask banks start at a base that
    // depends on model and firmware.
    regs_[kRegControl6] = eeprom_[1];
    regs_[7] = eeprom_[2];
    for (int r = 12; r <= 33; ++r) regs_[static_cast<size_t>(r)] = eeprom_[static_cast<size_t>(r + 41)];
    // Legacy headers pass width - 1 to configBaseFor where the other headers pass the firmware
    // version.
    const uint16_t fw = options_.header == HeaderVariant::Legacy ? static_cast<uint16_t>(header_.width - 1u)
                                                                 : header_.firmwareVersion;
    const size_t base = static_cast<size_t>(configBaseFor(header_.typeCode, fw));
    for (size_t b = 0; b < banks_.size(); ++b)
        for (size_t i = 0; i < 16; ++i) banks_[b][i] = eeprom_[base + 16 * b + i];
    for (size_t ch = 0; ch < dac_.size(); ++ch) {
        const size_t a = 21 + 4 * ch;
        // Little-endian pairs masked to ten bits, four bytes apart per channel: bytes 0x34 and
        // 0x06 give 0x234.
        dac_[ch] = (eeprom_[a] | eeprom_[a + 1] << 8) & 0x3FF;
    }
}

// ---- Accessors -----------------------------------------------------------------------

void Camera1024::powerOn() {
    // Clears registers, the bank-side register 6, the write latch and any partial write, then
    // reloads from the EEPROM and copies slot 0 into the live LUT. The EEPROM, the second memory
    // and the counters keep their contents.
    std::lock_guard lock(mutex_);
    regs_.fill(0);
    bankReg6_ = 0;
    writeEnabled_ = false;
    stage_ = WriteStage::Idle;
    reloadFromEeprom();
    if (!lut_.empty())
        for (size_t k = 0; k < lut_.size() && k < second_.size(); ++k) lut_[k] = second_[k];
}

uint8_t Camera1024::reg(int r) const {
    std::lock_guard lock(mutex_);
    // Register numbers use only their low six bits. Unlike readRegister, register 8 gives the
    // stored byte rather than a LUT entry, and nothing is counted or logged.
    const auto i = static_cast<size_t>(r & 0x3F);
    if (r == kRegStatus) return statusRegister();
    if (r == kRegControl6 && bankMode()) return bankReg6_;
    if (r >= kFirstBankReg && regs_[kRegMaskSelect] < banks_.size())
        return banks_[regs_[kRegMaskSelect]][i - kFirstBankReg];
    return regs_[i];
}

void Camera1024::setReg(int r, uint8_t v) {
    std::lock_guard lock(mutex_);
    const auto i = static_cast<size_t>(r & 0x3F);
    // Writes land where a wire write would, but without writeRegister's actions: no EEPROM
    // command, reset, DAC latch or LUT write.
    if (r == kRegControl6 && bankMode())
        bankReg6_ = v;
    else if (r >= kFirstBankReg && regs_[kRegMaskSelect] < banks_.size())
        banks_[regs_[kRegMaskSelect]][i - kFirstBankReg] = v;
    else
        regs_[i] = v;
}

uint8_t Camera1024::bankReg(int bank, int r) const {
    std::lock_guard lock(mutex_);
    // Bounds are checked with at(), so a bank or register outside the arrays throws
    // std::out_of_range.
    return banks_.at(static_cast<size_t>(bank)).at(static_cast<size_t>(r - kFirstBankReg));
}

void Camera1024::setBankReg(int bank, int r, uint8_t v) {
    std::lock_guard lock(mutex_);
    banks_.at(static_cast<size_t>(bank)).at(static_cast<size_t>(r - kFirstBankReg)) = v;
}

uint8_t Camera1024::eeprom(unsigned addr) const {
    std::lock_guard lock(mutex_);
    return eeprom_.at(addr);
}

void Camera1024::setEeprom(unsigned addr, uint8_t v) {
    std::lock_guard lock(mutex_);
    eeprom_.at(addr) = v;
}

Eeprom1024 Camera1024::eepromImage() const {
    std::lock_guard lock(mutex_);
    return eeprom_;
}

void Camera1024::setEepromImage(const Eeprom1024 &image) {
    std::lock_guard lock(mutex_);
    eeprom_ = image;
}

bool Camera1024::eepromWriteEnabled() const {
    std::lock_guard lock(mutex_);
    return writeEnabled_;
}

uint8_t Camera1024::secondMemory(unsigned addr) const {
    std::lock_guard lock(mutex_);
    return second_.at(addr);
}

void Camera1024::setSecondMemory(unsigned addr, uint8_t v) {
    std::lock_guard lock(mutex_);
    second_.at(addr) = v;
}

size_t Camera1024::lutSize() const {
    std::lock_guard lock(mutex_);
    return lut_.size();
}

uint8_t Camera1024::lut(unsigned index) const {
    std::lock_guard lock(mutex_);
    return lut_.at(index);
}

void Camera1024::setLut(unsigned index, uint8_t v) {
    std::lock_guard lock(mutex_);
    lut_.at(index) = v;
}

int Camera1024::dac(int channel) const {
    std::lock_guard lock(mutex_);
    return dac_.at(static_cast<size_t>(channel));
}

int Camera1024::dacWrites() const {
    std::lock_guard lock(mutex_);
    return dacWrites_;
}

void Camera1024::injectFault(Fault fault, int count, int after) {
    std::lock_guard lock(mutex_);
    // A count of 0 turns faults off whatever fault is named.
    fault_ = count == 0 ? Fault::None : fault;
    faultCount_ = count;
    faultAfter_ = after;
}

void Camera1024::setEepromStuckBusy(bool stuck) {
    std::lock_guard lock(mutex_);
    stuckBusy_ = stuck;
}

void Camera1024::setReplyDelay(std::chrono::microseconds delay) {
    std::lock_guard lock(mutex_);
    replyDelay_ = delay;
}

uint64_t Camera1024::exchanges() const {
    std::lock_guard lock(mutex_);
    return exchanges_;
}

int Camera1024::eepromWrites() const {
    std::lock_guard lock(mutex_);
    return eepromWrites_;
}

int Camera1024::resets() const {
    std::lock_guard lock(mutex_);
    return resets_;
}

// Clears only the four counters; the wire log has its own clear.
void Camera1024::resetCounters() {
    std::lock_guard lock(mutex_);
    exchanges_ = 0;
    eepromWrites_ = 0;
    resets_ = 0;
    dacWrites_ = 0;
}

std::vector<WireEntry> Camera1024::wireLog() const {
    std::lock_guard lock(mutex_);
    return wireLog_;
}

void Camera1024::clearWireLog() {
    std::lock_guard lock(mutex_);
    wireLog_.clear();
}

// The host side of every logged exchange, in order, including bytes that got no reply.
std::vector<uint8_t> Camera1024::hostBytes() const {
    std::lock_guard lock(mutex_);
    std::vector<uint8_t> out;
    out.reserve(wireLog_.size());
    for (const auto &e : wireLog_) out.push_back(e.host);
    return out;
}

}  // namespace kvsim
