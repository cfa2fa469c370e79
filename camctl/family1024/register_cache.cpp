#include "registers.h"

#include <cstddef>
#include <new>

namespace camctl::f1024 {

void resetRegisterCache(CameraContext &ctx) {
    ctx.cacheState.fill(kCacheNever);
    // Exposure, VurIza2 time, frame time, window corners and line pause are read
    // many times per timing call and change only through this library.
    for (int r = 15; r <= 32; ++r) ctx.cacheState[static_cast<std::size_t>(r)] = kCacheUnknown;
}

CameraContext *newContext(int port) {
    auto *ctx = new (std::nothrow) CameraContext(port);
    if (ctx == nullptr) return nullptr;
    resetRegisterCache(*ctx);
    ctx->feedback = defaultFeedback;
    return ctx;
}

}  // namespace camctl::f1024
