// Closing a camera: the port first; the context is freed only once the port
// is closed, so that a failed close leaves a handle that still works.
#include "context.h"

#include "comio.h"

extern "C" {

int kvCloseCamera(void *handle) {
    auto *ctx = camctl::context(handle);
    if (ctx == nullptr || CloseCom(ctx->port) == 0) return KV_ERR_BAD_ARGUMENT;
    delete ctx;
    return 0;
}

int kvCloseCom(void *handle) { return kvCloseCamera(handle); }

}  // extern "C"
