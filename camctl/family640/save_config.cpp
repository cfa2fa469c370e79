// Stores the current register values in the EEPROM as power-on defaults.
#include "register_cache.h"

#include <array>

namespace camctl {
namespace {

constexpr uint8_t kSkip = 0xFF;

// Entry n (1..58) names the sensor register saved in EEPROM word n; position
// 58 holds register 0x3B, the last one the sensor needs at power-on.
constexpr std::array<uint8_t, 59> kSaveTable = [] {
    std::array<uint8_t, 59> t{};
    for (int n = 0; n < 59; ++n) {
        bool saved = (n >= 0x01 && n <= 0x0A) || (n >= 0x0C && n <= 0x17) || (n >= 0x2B && n <= 0x2E) || n == 0x35;
        t[static_cast<size_t>(n)] = saved ? static_cast<uint8_t>(n) : kSkip;
    }
    t[58] = 0x3B;
    return t;
}();

constexpr int kSettingsWord = 0x40;
constexpr int kSavedSettings = 3;  // settings register 0x83 is not saved

}  // namespace
}  // namespace camctl

extern "C" int kvSaveConfig(void *handle) {
    using namespace camctl;
    Context640 &ctx = ctx640(handle);
    for (int n = 1; n < static_cast<int>(kSaveTable.size()); ++n) {
        int reg = kSaveTable[static_cast<size_t>(n)];
        if (reg == kSkip) continue;
        int v = kvReadReg(handle, reg);
        if (v < 0) return v;
        // A word that did not reach the EEPROM would come back wrong at power-on.
        if (int r = writeEepromWord(ctx, n, v); r < 0) return r;
        if (int r = reportProgress(ctx, n); r < 0) return r;
    }
    for (int i = 0; i < kSavedSettings; ++i) {
        int v = kvReadReg(handle, kSettingsBase + i);
        if (v < 0) return v;
        if (int r = writeEepromWord(ctx, kSettingsWord + i, v); r < 0) return r;
        if (int r = reportProgress(ctx, 80 + i); r < 0) return r;
    }
    if (int r = reportProgress(ctx, 99); r < 0) return r;
    return 0;
}
