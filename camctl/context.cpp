/*
 * Builds a camera context and routes progress reports through its replaceable callback, where a
 * non-zero answer becomes a cancel.
 */
#include "context.h"

#include "reply_wait.h"

namespace camctl {

CameraContext::CameraContext(int portHandle)
    : port(portHandle), feedback(defaultFeedback), timeoutScale(timeoutScaleFromEnvironment()) {}

int defaultFeedback(int) { return 0; }

int reportProgress(CameraContext &ctx, int progress) {
    return ctx.feedback(progress) != 0 ? KV_ERR_CANCELLED : 0;
}

}  // namespace camctl

extern "C" {

kvFeedbackFn kvSetFeedback(void *handle, kvFeedbackFn fn) {
    auto *ctx = camctl::context(handle);
    kvFeedbackFn previous = ctx->feedback;
    // Null restores the default, keeping feedback callable. The old callback is returned so it can
    // be put back.
    ctx->feedback = fn != nullptr ? fn : camctl::defaultFeedback;
    return previous;
}

float kvGetJiffy(void *handle) { return camctl::context(handle)->clockPeriod; }

}  // extern "C"
