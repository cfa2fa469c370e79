// The register protocol: every host byte is answered by one camera byte.
//   00aaaaaa read register a      -> the value
//   01aaaaaa start a write to a   -> acknowledgement
//   1000dddd low nibble           -> acknowledgement
//   1100dddd high nibble, applied -> acknowledgement
#include "registers.h"
#include "reply_wait.h"

#include "comio.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace camctl::f1024 {
namespace {

constexpr int kReplyTimeoutMs = 100;
constexpr int kReadAttempts = 3;

constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;
constexpr uint8_t kStatusFollows = 0x18;

constexpr int kLinkSerialError = 0x01;
constexpr int kLinkBadRegister = 0x02;

bool validRegister(int reg) { return reg >= 0 && reg < kRegisterCount; }

// Replies owed by timed-out bytes are forgotten once the line has stayed empty
// this long after the last time-out: the camera never sent them.
constexpr auto kOwedRepliesLapse = std::chrono::seconds(1);
// Noise is taken to be over after this long without a byte.
constexpr int kQuietMs = 10;

// Takes what the line holds without waiting; the number of bytes dropped.
int dropPending(int port, int timeoutMs) {
    uint8_t junk[16];
    int dropped = 0;
    for (int i = 0; i < 64; ++i) {
        int n = ReadComWait(port, junk, sizeof junk, timeoutMs);
        if (n <= 0) break;
        dropped += n;
    }
    return dropped;
}

// Before a byte goes out: after noise, drains until the line is quiet; while
// replies of timed-out bytes may still come, drops what has arrived, so that a
// late reply is not taken for the answer to the next byte. A healthy line is not
// read at all.
void settleLine(CameraContext &ctx) {
    if (ctx.lineNoisy) {
        dropPending(ctx.port, kQuietMs);
        ctx.lineNoisy = false;
        ctx.repliesOwed = 0;
        return;
    }
    if (ctx.repliesOwed == 0) return;
    int dropped = dropPending(ctx.port, 0);
    ctx.repliesOwed = std::max(0, ctx.repliesOwed - dropped);
    if (dropped == 0 && std::chrono::steady_clock::now() - ctx.lastTimeout > kOwedRepliesLapse) ctx.repliesOwed = 0;
}

// Set when the reply byte came with more bytes behind it: one reply per host
// byte, so the extra bytes are noise and the reply may be noise too.
constexpr int kNoisyReply = 1;

// Awaits the single reply byte: 0 and *out, -1018 when none came in time, -1023
// when the port failed, kNoisyReply when other bytes came with it. The wait is
// 100 ms, stretched by the camera's time-out scale.
int awaitReply(CameraContext &ctx, uint8_t *out) {
    int n = ReadComWait(ctx.port, out, 1, camctl::scaledWaitMs(kReplyTimeoutMs, ctx.timeoutScale));
    if (n == 1 && BufferedCom(ctx.port) == 0) return 0;
    if (n == 0) {
        ++ctx.repliesOwed;
        ctx.lastTimeout = std::chrono::steady_clock::now();
        return KV_ERR_TIMEOUT;
    }
    ctx.lineNoisy = true;
    return n == 1 ? kNoisyReply : KV_ERR_COMM;
}

void store(CameraContext &ctx, int reg, uint8_t value) {
    const auto i = static_cast<std::size_t>(reg);
    if (ctx.cacheState[i] == kCacheNever) return;
    ctx.cacheValue[i] = value;
    ctx.cacheState[i] = kCacheValid;
}

// A write that failed part-way may or may not have reached the camera (a lost
// acknowledgement after the high nibble leaves the new value in force): the
// cached value can no longer be trusted and is fetched again on the next read.
void forget(CameraContext &ctx, int reg) {
    const auto i = static_cast<std::size_t>(reg);
    if (ctx.cacheState[i] != kCacheNever) ctx.cacheState[i] = kCacheUnknown;
}

int readAttempt(CameraContext &ctx, int reg) {
    const auto i = static_cast<std::size_t>(reg);
    if (ctx.cacheState[i] == kCacheValid) return ctx.cacheValue[i];
    settleLine(ctx);
    const uint8_t cmd = static_cast<uint8_t>(reg & 0x3F);
    if (WriteCom(ctx.port, &cmd, 1) != 1) {
        ctx.lineNoisy = true;
        return KV_ERR_TIMEOUT;
    }
    uint8_t value = 0;
    if (int r = awaitReply(ctx, &value); r != 0) return r < 0 ? r : KV_ERR_COMM;  // a noisy reply is tried again
    store(ctx, reg, value);
    return value;
}

// Set while a 0x18 reply is being judged: the writes that clear the status
// bits must not start another round, or a camera that answers every write with
// 0x18 would recurse without end.
thread_local bool judgingStatus = false;

// A 0x18 reply: the camera flags a problem in link status register 5. Each bit
// found set is cleared by writing it back.
int judgeStatusReply(void *handle) {
    if (judgingStatus) return KV_ERR_COMM;
    struct Guard {
        Guard() { judgingStatus = true; }
        ~Guard() { judgingStatus = false; }
    } guard;
    int status = kvReadReg(handle, kRegLinkStatus);
    // A status that cannot be read says nothing about the write: report the
    // link failure itself rather than guess from the bits of an error code.
    if (status < 0) return status;
    // Register 5 holds only the two link bits. Any other bit means that the
    // status read was itself answered with a flag (0x18 again) or with noise:
    // the camera may have dropped the byte, so the write has not succeeded.
    if ((status & ~(kLinkSerialError | kLinkBadRegister)) != 0) return KV_ERR_COMM;
    if (status & kLinkBadRegister) {
        kvWriteReg(handle, kRegLinkStatus, kLinkBadRegister);
        return KV_ERR_REGISTER;
    }
    if (status & kLinkSerialError) {
        kvWriteReg(handle, kRegLinkStatus, kLinkSerialError);
        return KV_ERR_COMM;
    }
    return 0;
}

// Sends one byte of a write and judges its acknowledgement. A start-write byte
// whose acknowledgement came amid noise is sent again once: sending it twice
// only starts the same write again. A nibble is never repeated.
int writeExchange(void *handle, uint8_t byte, bool last) {
    CameraContext &ctx = *context(handle);
    const int port = ctx.port;
    const int attempts = (byte & 0xC0) == 0x40 ? 2 : 1;
    uint8_t reply = 0;
    for (int attempt = 1;; ++attempt) {
        settleLine(ctx);
        int sent = WriteCom(port, &byte, 1);
        if (sent != 1) {
            ctx.lineNoisy = true;
            return (last && sent == 0) ? KV_ERR_TIMEOUT : KV_ERR_COMM;
        }
        int r = awaitReply(ctx, &reply);
        if (r == 0) break;
        if (r < 0) return r;
        if (attempt == attempts) return KV_ERR_COMM;
    }
    switch (reply) {
    case kAck: return 0;
    case kNak: return KV_ERR_NAK;
    case kStatusFollows: return judgeStatusReply(handle);
    default:
        ctx.lineNoisy = true;  // garbage: more may follow it
        return KV_ERR_RETURN_CODE;
    }
}

}  // namespace
}  // namespace camctl::f1024

using namespace camctl::f1024;

extern "C" {

int kvReadReg(void *handle, int reg) {
    if (!validRegister(reg)) return KV_ERR_INVALID_VALUE;
    auto &ctx = *camctl::context(handle);
    int r = 0;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        r = readAttempt(ctx, reg);
        if (r >= 0) break;
    }
    return r;
}

int kvWriteReg(void *handle, int reg, int value) {
    if (!validRegister(reg)) return KV_ERR_INVALID_VALUE;
    const uint8_t bytes[3] = {
        static_cast<uint8_t>(0x40 | (reg & 0x3F)),
        static_cast<uint8_t>(0x80 | (value & 0x0F)),
        static_cast<uint8_t>(0xC0 | ((value >> 4) & 0x0F)),
    };
    for (int i = 0; i < 3; ++i) {
        if (int r = writeExchange(handle, bytes[i], i == 2); r < 0) {
            forget(*camctl::context(handle), reg);
            return r;
        }
    }
    store(*camctl::context(handle), reg, static_cast<uint8_t>(value & 0xFF));
    return 0;
}

}  // extern "C"
