// Power-on settings in the EEPROM: saving the current registers, voltages and
// window masks, and restoring the factory copy kept in the EEPROM's upper half.
#include "context.h"
#include "eeprom_write_scope.h"
#include "header.h"

#include <array>
#include <utility>

namespace camctl {
namespace {

constexpr int kModeReg = 12;
constexpr int kMROIBit = 0x08;
constexpr int kMaskBankSelect = 47;
constexpr int kFirstBankReg = 48;
constexpr int kBankRegs = 16;
constexpr int kBankCount = 5;           // bank 0: voltages, banks 1-4: window masks
constexpr unsigned kVurIzaDefaultAddr = 37;  // DAC channel 4 default word
constexpr unsigned kFactoryCopy = 512;     // addresses 512..1023 mirror 0..511
constexpr unsigned kFactoryBytes = 512;
constexpr unsigned kFactoryADCOffsets = 1776;
constexpr unsigned kADCOffsets = 3;
constexpr int kBankRegister = 14;

// Registers that the camera loads at power-on, with their EEPROM addresses:
// 6 and 7 at 1 and 2, then 12..33 at register + 41.
constexpr auto kSaveTable = [] {
    std::array<std::pair<int, unsigned>, 24> t{};
    t[0] = {6, 1};
    t[1] = {7, 2};
    for (int r = 12; r <= 33; ++r) t[static_cast<size_t>(r - 10)] = {r, static_cast<unsigned>(r + 41)};
    return t;
}();

// Progress after each mask bank; the last one closes the operation.
constexpr std::array<int, kBankCount> kBankProgress = {56, 66, 76, 86, 99};

// Copies the 16 registers of one mask bank to the EEPROM. The first error ends it.
int saveBank(void *handle, int bank, unsigned addr) {
    int r = kvWriteReg(handle, kMaskBankSelect, bank);
    if (r < 0) return r;
    for (int i = 0; i < kBankRegs; ++i) {
        int v = kvReadReg(handle, kFirstBankReg + i);
        if (v < 0) return v;
        if ((r = kvWriteEeprom(handle, addr + static_cast<unsigned>(i), static_cast<unsigned>(v))) < 0) return r;
    }
    return 0;
}

// Header type codes of the cameras whose ADC offsets have a factory copy.
bool hasFactoryADCOffsets(const CameraContext &ctx) {
    uint32_t type = 0, firmware = 0;
    if (headerField(ctx, kHdrTypeCode, &type) != 0) return false;
    if (headerField(ctx, kHdrFirmwareVersion, &firmware) != 0) return false;
    bool listed = type == 7 || type == 17 || type == 27 || type == 35;
    return listed && firmware > 17;
}

// Copies the factory ADC offsets (1776..1779) to the second memory's 3..6.
// The bank register is cleared again whatever happens.
int restoreADCOffsets(void *handle) {
    std::array<unsigned, 4> offsets{};
    int r = kvWriteReg(handle, kBankRegister, 0);
    if (r < 0) return r;
    {
        EepromWriteScope writing(handle);
        if ((r = writing.enable()) < 0) return r;
        for (size_t i = 0; i < offsets.size(); ++i) {
            int b = kvReadEeprom(handle, kFactoryADCOffsets + static_cast<unsigned>(i));
            if (b < 0) return b;
            offsets[i] = static_cast<unsigned>(b);
        }
        if ((r = writing.disable()) < 0) return r;
    }
    if ((r = kvWriteReg(handle, kBankRegister, 1)) < 0) {
        kvWriteReg(handle, kBankRegister, 0);
        return r;
    }
    {
        EepromWriteScope writing(handle);
        if ((r = writing.enable()) >= 0) {
            for (size_t i = 0; i < offsets.size() && r >= 0; ++i)
                r = kvWriteEeprom(handle, kADCOffsets + static_cast<unsigned>(i), offsets[i]);
            if (r >= 0) r = writing.disable();
        }
    }
    int back = kvWriteReg(handle, kBankRegister, 0);
    if (r < 0) return r;
    return back < 0 ? back : 0;
}

}  // namespace

}  // namespace camctl

extern "C" {

int kvSaveConfig(void *handle) {
    using namespace camctl;
    CameraContext &ctx = *context(handle);
    // A camera opened without a usable header has no known configuration base;
    // saving its banks would overwrite the size code and the saved registers.
    if (ctx.configBase <= 0) return KV_ERR_HEADER_INVALID;
    EepromWriteScope writing(handle);
    int r = writing.enable();
    if (r < 0) return r;

    for (size_t i = 0; i < kSaveTable.size(); ++i) {
        auto [reg, addr] = kSaveTable[i];
        int v = kvReadReg(handle, reg);
        if (v < 0) return v;
        if ((r = kvWriteEeprom(handle, addr, static_cast<unsigned>(v))) < 0) return r;
        if ((r = reportProgress(ctx, 2 * static_cast<int>(i))) < 0) return r;
    }

    // From here a failure does not stop the save: every bank that can be
    // stored is stored, and the first error is reported at the end.
    int firstError = 0;
    auto note = [&firstError](int result) {
        if (result < 0 && firstError == 0) firstError = result;
    };

    // Multiple-region mode is switched off while the mask banks are read.
    int r12 = kvReadReg(handle, kModeReg);
    if (r12 < 0) return r12;
    note(kvWriteReg(handle, kModeReg, r12 & ~kMROIBit));
    for (int bank = 0; bank < kBankCount; ++bank) {
        note(saveBank(handle, bank, static_cast<unsigned>(ctx.configBase + kBankRegs * bank)));
        ctx.feedback(kBankProgress[static_cast<size_t>(bank)]);
    }
    note(kvWriteReg(handle, kModeReg, r12));

    // The VurIza default follows the skim mode: 0x5000 while skimming, else 0.
    int r7 = kvReadReg(handle, 7);
    note(r7);
    if (r7 >= 0) {
        unsigned vurIza = (r7 & 0x20) != 0 ? 0x5000u : 0u;
        note(kvWriteEeprom(handle, kVurIzaDefaultAddr, vurIza & 0xFF));
        note(kvWriteEeprom(handle, kVurIzaDefaultAddr + 1, vurIza >> 8));
    }

    r = writing.disable();
    if (firstError < 0) return firstError;
    return r;
}

int kvRestoreDefault(void *handle) {
    using namespace camctl;
    CameraContext &ctx = *context(handle);
    {
        EepromWriteScope writing(handle);
        int r = writing.enable();
        if (r < 0) return r;
        for (unsigned i = 0; i < kFactoryBytes; ++i) {
            int b = kvReadEeprom(handle, kFactoryCopy + i);
            if (b < 0) return b;
            int w = kvWriteEeprom(handle, i, static_cast<unsigned>(b));
            if ((r = reportProgress(ctx, static_cast<int>(i * 98 / kFactoryBytes))) < 0) return r;
            if (w < 0) return w;
        }
        if ((r = writing.disable()) < 0) return r;
    }
    if (hasFactoryADCOffsets(ctx)) {
        int r = restoreADCOffsets(handle);
        if (r < 0) return r;
    }
    // The camera reloads its registers from the EEPROM on reset.
    int r = kvResetCamera(handle);
    if (r < 0) return r;
    ctx.feedback(99);
    return 0;
}

}  // extern "C"
