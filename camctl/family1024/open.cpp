// Opening a camera: bind the port to a context, read and check the EEPROM
// header, derive clock period, taps, configuration base and bit-mode mask.
#include "header.h"
#include "registers.h"

#include "comio.h"

namespace camctl::f1024 {
namespace {

constexpr int kRegCharacteristic = 6;  // bit 5: VurIza2 on
constexpr int kTypeCodeFixedBase = 27;

// Frees the context after closing its port; used on the failure paths of open.
void discard(CameraContext *ctx) {
    CloseCom(ctx->port);
    delete ctx;
}

// Clock period and readout divider from the taps and the pixel clock. A
// PixelClock field of 0 would make the period infinite: such a header is
// reported as invalid (2) and the timing stays unset.
int deriveClock(CameraContext &ctx) {
    uint32_t camTaps = 0, sensorTaps = 0, clock = 0;
    int r;
    if ((r = headerField(ctx, kHdrCameraTapsBits, &camTaps)) != 0) return r;
    if ((r = headerField(ctx, kHdrSensorTapsBits, &sensorTaps)) != 0) return r;
    if ((r = headerField(ctx, kHdrPixelClock, &clock)) != 0) return r;
    if (clock == 0) return KV_INVALID_HEADER;
    ctx.cameraTaps = static_cast<int>(camTaps >> 4);
    ctx.sensorTaps = static_cast<int>(sensorTaps >> 4);
    const double mhz = clock * 0.005;
    ctx.clockPeriod = static_cast<float>(ctx.cameraTaps * 1e-6 / mhz);
    ctx.readoutDivider = 1;
    return 0;
}

// Configuration base (and, for newer firmware, the readout divider).
int deriveBase(CameraContext &ctx) {
    uint32_t type = 0;
    if (int r = headerField(ctx, kHdrTypeCode, &type); r != 0) return r;
    if (type == kTypeCodeFixedBase) {
        ctx.configBase = 93;
        return 0;
    }
    uint32_t fw = 0;
    if (int r = headerField(ctx, kHdrFirmwareVersion, &fw); r != 0) return r;
    if (fw >= 16 && fw <= 127) {
        ctx.configBase = 93;
        if (fw >= 17 && ctx.cameraTaps > 0) ctx.readoutDivider = ctx.sensorTaps / ctx.cameraTaps;
    } else {
        ctx.configBase = 89;
    }
    return 0;
}

uint32_t bitModeMaskFor(int maxBitDepth, bool hasLUT) {
    if (maxBitDepth == 8) return 0x80000001u | (hasLUT ? 0x1200u : 0u);  // modes 0, 31 (+9, 12)
    if (maxBitDepth == 10) return 0x80001005u;                            // modes 0, 2, 12, 31
    return 0;
}

// Everything after the header was read and found current. 0, 2, or an error
// (negative: the caller closes the camera).
int identify(CameraContext &ctx) {
    int r;
    if ((r = deriveClock(ctx)) != 0) return r;
    if ((r = deriveBase(ctx)) != 0) return r;
    int reg6 = kvReadReg(&ctx, kRegCharacteristic);
    if (reg6 >= 0 && (reg6 & 0x20)) ctx.flags |= kFlagVurIza2On;
    uint32_t lutFlags = 0;
    if (headerField(ctx, kHdrLUTFlags, &lutFlags) == 0 && lutFlags != 0) {
        ctx.flags |= kFlagHasLUT;
        ctx.numLUTs = static_cast<int>((lutFlags >> 4) & 0xF);
    }
    uint32_t camTaps = 0;
    if ((r = headerField(ctx, kHdrCameraTapsBits, &camTaps)) != 0) return r;
    ctx.maxBitDepth = static_cast<int>(camTaps & 0xF);
    ctx.bitModeMask = bitModeMaskFor(ctx.maxBitDepth, (ctx.flags & kFlagHasLUT) != 0);
    return 0;
}

}  // namespace
}  // namespace camctl::f1024

using namespace camctl;
using namespace camctl::f1024;

extern "C" {

int kvOpenCamera(const char *port, void **handle) {
    if (handle == nullptr) return KV_ERR_BAD_ARGUMENT;
    *handle = nullptr;
    const int com = OpenCom(port);
    if (com < 0) return KV_ERR_PORT;
    CameraContext *ctx = newContext(com);
    if (ctx == nullptr) {
        CloseCom(com);
        return KV_ERR_NO_MEMORY;
    }
    // Leave bank mode whatever an earlier session left behind, then clear both
    // link status bits.
    kvWriteReg(ctx, kRegBankMode, 0);
    kvWriteReg(ctx, kRegBankMode, 0);
    int r = kvWriteReg(ctx, kRegLinkStatus, 3);
    if (r >= 0) r = readHeader(*ctx);
    if (r == 0) r = identify(*ctx);
    if (r < 0) {
        discard(ctx);
        return r;
    }
    ctx->feedback = defaultFeedback;
    *handle = ctx;
    return r;
}

void *kvInitCom(const char *port) {
    void *handle = nullptr;
    return kvOpenCamera(port, &handle) >= 0 ? handle : nullptr;
}

void *kvOpenCameraRaw(int comHandle) {
    if (comHandle < 0) return nullptr;
    return newContext(comHandle);
}

}  // extern "C"
