// The 640-family camera context: the shared frame plus the command-protocol
// register cache, the pixel clock and the values the timing model needs.
#pragma once

#include "context.h"

#include <cstdint>
#include <memory>

namespace camctl {

// Cache slot states.
enum : uint8_t {
    kSlotValid = 0x00,    // reads are answered from the slot
    kSlotUnknown = 0x77,  // the next read asks the camera
    kSlotNoCache = 0xFF,  // stores are ignored, lookups miss
};

// Handle flags of the 640 family (kept apart from the frame's state flags,
// which the header read clears).
enum : uint32_t {
    kFlag640FastModeWritable = 0x01,  // TriggerFlags has bit 1
    kFlag640LinkSpeedQuery = 0x02,    // type codes 0x37 and 0x38: the port tells the link speed
};

// 256 slots: sensor register r in slot r, settings register 0x80 + i shadowed in
// slot 0x40 + i, EEPROM word w in slot 0x80 + w.
struct RegisterCache {
    std::array<uint16_t, 256> value{};
    std::array<uint8_t, 256> state{};
};

struct Context640 : CameraContext {
    explicit Context640(int portHandle) : CameraContext(portHandle) {}

    uint32_t flags640 = 0;      // kFlag640... bits
    float pixelPeriod = 0.0f;   // seconds per pixel clock
    int hblank = 0;             // register 5: horizontal blanking in pixel clocks
    int vblank = 0;             // register 6: vertical blanking in lines
    int windowHeight = 0;       // lines of the current window
    std::unique_ptr<RegisterCache> cache;
};

inline Context640 &ctx640(void *handle) { return *static_cast<Context640 *>(context(handle)); }

}  // namespace camctl
