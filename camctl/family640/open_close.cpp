// Opening a 640-family camera: port, context and cache, header, clock, window
// and blanking; closing frees them again.
#include "comio.h"
#include "header.h"
#include "pic_line.h"
#include "pixel_clock.h"
#include "register_cache.h"

#include <memory>
#include <new>

namespace camctl {
namespace {

constexpr int kSensorWidth = 640;
constexpr int kSensorHeight = 480;
constexpr uint32_t kTypeCodeU2Mono = 0x37;
constexpr uint32_t kTypeCodeU2Colour = 0x38;
// Modes 0, 2, 9, 10 and 31 of kvSetBitMode.
constexpr uint32_t kBitModeMask = 1u << 0 | 1u << 2 | 1u << 9 | 1u << 10 | 1u << 31;

void *handleOf(Context640 *ctx) { return static_cast<CameraContext *>(ctx); }

void closeContext(std::unique_ptr<Context640> ctx) { CloseCom(ctx->port); }

void setHandleFlags(Context640 &ctx) {
    uint32_t trigger = 0, type = 0;
    if (headerField(ctx, kHdrTriggerFlags, &trigger) == 0 && (trigger & 0x02) != 0)
        ctx.flags640 |= kFlag640FastModeWritable;
    if (headerField(ctx, kHdrTypeCode, &type) == 0 && (type == kTypeCodeU2Mono || type == kTypeCodeU2Colour))
        ctx.flags640 |= kFlag640LinkSpeedQuery;
}

// Old firmware with a large serial number predates this library's protocol.
bool isUnsupportedFirmware(const Context640 &ctx) {
    uint32_t firmware = 0, serial = 0;
    return headerField(ctx, kHdrFirmwareVersion, &firmware) == 0 && headerField(ctx, kHdrSerial, &serial) == 0 &&
           firmware <= 15 && serial > 999;
}

}  // namespace

}  // namespace camctl

extern "C" {

int kvOpenCamera(const char *port, void **handle) {
    using namespace camctl;
    if (handle == nullptr) return KV_ERR_INVALID_VALUE;
    *handle = nullptr;
    int com = OpenCom(port);
    if (com < 0) return KV_ERR_PORT;
    std::unique_ptr<Context640> ctx(new (std::nothrow) Context640(com));
    if (!ctx || !createCache(*ctx)) {
        CloseCom(com);
        return KV_ERR_NO_MEMORY;
    }
    pic::setTimeoutScale(ctx->timeoutScale);
    // Bytes left over from an earlier session go; a camera that keeps sending
    // cannot be talked to.
    int r = pic::drain(com);
    if (r < 0) {
        closeContext(std::move(ctx));
        return r;
    }
    r = readHeader(*ctx);
    if (r < 0) {
        closeContext(std::move(ctx));
        return r;
    }
    if (r > 0) {
        // Open without identification, so that the EEPROM can be repaired.
        *handle = handleOf(ctx.release());
        return r;
    }
    setHandleFlags(*ctx);
    if (isUnsupportedFirmware(*ctx)) {
        *handle = handleOf(ctx.release());
        return KV_NOT_SUPPORTED;
    }
    // The settings shadows come first: the clock depends on the fast-mode bit.
    if (r = refreshCache(*ctx); r < 0) {
        closeContext(std::move(ctx));
        return r;
    }
    if (!setPixelPeriod(*ctx, pixelClock(*ctx))) {
        closeContext(std::move(ctx));
        return KV_INVALID_HEADER;
    }
    WOI w{};
    r = kvReadWOI(handleOf(ctx.get()), &w);
    if (r < 0) {
        closeContext(std::move(ctx));
        return r;
    }
    ctx->windowHeight = w.height;
    if (r = readBlanking(*ctx); r < 0) {
        closeContext(std::move(ctx));
        return r;
    }
    ctx->sensorWidth = kSensorWidth;
    ctx->sensorHeight = kSensorHeight;
    ctx->bitModeMask = kBitModeMask;
    uint32_t taps = 0;
    if (headerField(*ctx, kHdrCameraTapsBits, &taps) == 0) ctx->maxBitDepth = static_cast<int>(taps & 0x0F);
    ctx->feedback = defaultFeedback;
    *handle = handleOf(ctx.release());
    return 0;
}

void *kvInitCom(const char *port) {
    void *handle = nullptr;
    int r = kvOpenCamera(port, &handle);
    if (r == 0) return handle;
    // A handle of a partial open would be lost here and keep the port busy.
    if (handle != nullptr) kvCloseCamera(handle);
    return nullptr;
}

void *kvOpenCameraRaw(int comHandle) {
    using namespace camctl;
    if (comHandle < 0) return nullptr;
    std::unique_ptr<Context640> ctx(new (std::nothrow) Context640(comHandle));
    if (!ctx || !createCache(*ctx)) return nullptr;
    return handleOf(ctx.release());
}

int kvCloseCamera(void *handle) {
    using namespace camctl;
    if (handle == nullptr) return KV_ERR_GENERAL;
    Context640 *ctx = &ctx640(handle);
    if (CloseCom(ctx->port) == 0) return KV_ERR_GENERAL;
    delete ctx;
    return 0;
}

}  // extern "C"
