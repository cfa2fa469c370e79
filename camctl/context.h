// The camera context behind an opaque handle, shared by both family builds.
#pragma once

#include "camctl.h"

#include <array>
#include <chrono>
#include <cstdint>

namespace camctl {

struct HeaderLayout;

// State flags of a context.
enum : uint32_t {
    kFlagVurIza2On = 0x20,     // the VurIza2 characteristic is on
    kFlagHasLUT = 0x40,        // the header's LUTFlags is non-zero
    kFlagHeaderRead = 0x10000  // the header was read and a layout chosen
};

struct CameraContext {
    explicit CameraContext(int portHandle);
    CameraContext(const CameraContext &) = delete;
    CameraContext &operator=(const CameraContext &) = delete;
    virtual ~CameraContext() = default;

    int port;                         // comio handle
    uint32_t flags = 0;               // kFlag... bits
    uint32_t bitModeMask = 0;         // bit n: kvSetBitMode mode n is offered
    kvFeedbackFn feedback;            // never null
    int sensorWidth = 0;              // pixels
    int sensorHeight = 0;             // lines
    std::array<uint8_t, 64> cacheValue{};
    std::array<uint8_t, 64> cacheState{};
    const HeaderLayout *layout = nullptr;
    std::array<uint8_t, 32> header{};
    float clockPeriod = 0.0f;         // seconds per clock tick
    int cameraTaps = 0;
    int sensorTaps = 0;
    int readoutDivider = 1;
    int numLUTs = 0;
    int maxBitDepth = 0;
    int configBase = 0;               // EEPROM address of the saved register banks
    double timeoutScale;              // stretches the reply waits (reply_wait.h), read at open
    // State of the serial line between exchanges (1024 family): a healthy line
    // is not read before a write, since that read costs a system call per byte.
    bool lineNoisy = false;           // unknown bytes may follow: drain until quiet
    int repliesOwed = 1;              // replies of timed-out bytes that may still come; the
                                      // first exchange drops what was there before the open
    std::chrono::steady_clock::time_point lastTimeout{};
    // Array values that kvGetProperty hands out point here: each camera keeps
    // its own, valid until the next read of the same property on this camera.
    std::array<int, 2> resolutionValue{};
    std::array<int, 4> woiValue{};
    std::array<int, 4> adcOffsetsValue{};
};

inline CameraContext *context(void *handle) { return static_cast<CameraContext *>(handle); }

// The callback installed when none is given: accepts every progress report.
int defaultFeedback(int progress);

// Reports progress through the context's callback: 0 to go on, -862 when cancelled.
int reportProgress(CameraContext &ctx, int progress);

}  // namespace camctl
