// The four ADC offset bytes, kept at EEPROM addresses 3 to 6 of the second
// memory that bank mode reaches.
#include "bank_mode.h"
#include "context.h"
#include "property_handlers.h"

#include <array>
#include <cstddef>

namespace camctl {
namespace {

constexpr unsigned kFirstOffsetAddr = 3;
constexpr int kOffsetCount = 4;

// Cameras with a LUT keep LUT slots where the offsets would be.
bool hasLUT(void *handle) { return (context(handle)->flags & kFlagHasLUT) != 0; }

}  // namespace

int getADCOffsets(void *handle, CameraValue *v) {
    if (hasLUT(handle)) return KV_NOT_SUPPORTED;
    auto &offsets = context(handle)->adcOffsetsValue;
    static_assert(std::tuple_size_v<decltype(CameraContext::adcOffsetsValue)> == kOffsetCount);
    BankModeScope bank(handle);
    int r = bank.enter();
    if (r < 0) return r;
    for (int i = 0; i < kOffsetCount; ++i) {
        int b = kvReadEeprom(handle, kFirstOffsetAddr + static_cast<unsigned>(i));
        if (b < 0) return b;
        offsets[static_cast<std::size_t>(i)] = b;
    }
    r = bank.leave();
    if (r < 0) return r;
    v->value.a = offsets.data();
    v->count = kOffsetCount;
    return 0;
}

int setADCOffsets(void *handle, CameraValue *v) {
    if (v->count != kOffsetCount || v->value.a == nullptr) return KV_ERR_TYPE_MISMATCH;
    if (hasLUT(handle)) return KV_NOT_SUPPORTED;
    BankModeScope bank(handle);
    int r = bank.enter();
    if (r < 0) return r;
    r = kvEepromWriteEnable(handle, 1);
    for (int i = 0; i < kOffsetCount && r >= 0; ++i)
        r = kvWriteEeprom(handle, kFirstOffsetAddr + static_cast<unsigned>(i),
                          static_cast<unsigned>(v->value.a[i]) & 0xFFu);
    int off = kvEepromWriteEnable(handle, 0);
    if (r < 0) return r;
    if (off < 0) return off;
    return bank.leave();
}

}  // namespace camctl
