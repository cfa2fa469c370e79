#include "fake_port.h"

#include "comio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <ctime>
#include <span>
#include <utility>

namespace kvfuzz {
namespace {

constexpr int kHandle = 7;

// Time: no call waits, but the monotonic clock that the protocol layers read is
// virtual and moves as a camera's time would: a read that comes back short has
// waited its whole time-out, a pause takes its length, and each look at the
// clock takes a microsecond (so that no loop that watches the clock can spin
// for ever). Time limits (how long owed replies are awaited, how long a drain
// may last) are thereby reached, and the same input always takes the same path.
constexpr int64_t kClockStart = int64_t{1000} * 1000000000;

struct Port {
    std::vector<uint8_t> replies;   // paced per line: LF-separated chunks
    Pacing pacing = Pacing::PerByte;
    bool eager = false, endless = false, vanishes = false;
    bool open = false;
    size_t next = 0;       // next reply byte to deliver
    size_t released = 0;   // paced: bytes the host's writes have made available
    size_t loopStart = 0;  // endless: the replies from here on repeat
    int64_t clockNs = kClockStart;  // the virtual monotonic clock
    size_t readSinceWrite = 0;  // reply bytes taken in this call since the host last sent
    std::vector<Exchange> log;
    kvsim::Device *device = nullptr;  // recording
    std::string record;
};
Port port;

class RecordOutput : public kvsim::Output {
public:
    void send(std::span<const uint8_t> bytes) override {
        port.replies.insert(port.replies.end(), bytes.begin(), bytes.end());
        port.record.append(bytes.begin(), bytes.end());
    }
};

// Makes reply bytes available for one host byte.
void release(uint8_t hostByte) {
    if (port.device != nullptr) {
        RecordOutput out;
        port.device->receive(hostByte, out);
        if (port.pacing == Pacing::PerLine && hostByte == '\r') port.record.push_back('\n');
        port.released = port.replies.size();
        return;
    }
    if (port.eager || port.replies.empty()) return;
    if (port.pacing == Pacing::PerByte) {
        ++port.released;
        return;
    }
    if (hostByte != '\r') return;
    // The next chunk: up to and without its LF, which is skipped.
    size_t end = port.released;
    size_t n = port.replies.size();
    while (end < n && port.replies[end] != '\n') ++end;
    // Past the end of an endless input the last line repeats: one chunk without end.
    port.released = end >= n && port.endless ? SIZE_MAX : end + 1;
}

// The reply byte at a position, or -1 when the replies are used up.
int replyAt(size_t i) {
    if (i >= kReplyBudget) return -1;
    size_t n = port.replies.size();
    if (i < n) return port.replies[i];
    if (!port.endless || port.loopStart >= n) return -1;
    return port.replies[port.loopStart + (i - n) % (n - port.loopStart)];
}

// Where an endless input starts to repeat: the whole stream of byte replies,
// or the last line (after the last CR or LF but one) of line replies.
size_t loopStart(const std::vector<uint8_t> &r, Pacing pacing) {
    if (pacing == Pacing::PerByte) return 0;
    size_t i = r.empty() ? 0 : r.size() - 1;
    while (i > 0 && r[i - 1] != '\r' && r[i - 1] != '\n') --i;
    // A line of chunk ends alone carries no reply byte: nothing to repeat.
    bool onlyLF = std::all_of(r.begin() + static_cast<std::ptrdiff_t>(i), r.end(), [](uint8_t b) { return b == '\n'; });
    return onlyLF ? r.size() : i;
}

// A fresh port for the next input; the buffers keep their room, so that an
// input costs no allocations.
void resetPort(Pacing pacing) {
    std::vector<uint8_t> replies = std::move(port.replies);
    std::vector<Exchange> log = std::move(port.log);
    replies.clear();
    log.clear();
    port = Port{};
    port.replies = std::move(replies);
    port.log = std::move(log);
    port.pacing = pacing;
}

void advance(int64_t ns) {
    if (ns > 0) port.clockNs += ns;
}

int64_t readClock() {
    advance(1000);
    return port.clockNs;
}

bool isVirtual(clockid_t clock) {
    return clock == CLOCK_MONOTONIC || clock == CLOCK_MONOTONIC_RAW || clock == CLOCK_MONOTONIC_COARSE ||
           clock == CLOCK_BOOTTIME;
}

int64_t toNs(const struct timespec &t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

struct timespec toTimespec(int64_t ns) {
    struct timespec t {};
    t.tv_sec = static_cast<time_t>(ns / 1000000000);
    t.tv_nsec = static_cast<long>(ns % 1000000000);
    return t;
}

}  // namespace

void loadReplies(const uint8_t *data, size_t size, Pacing pacing) {
    resetPort(pacing);
    if (size == 0) return;
    port.eager = (data[0] & 1) != 0;
    port.endless = (data[0] & 0x0A) == 0x0A;
    port.vanishes = (data[0] & 4) != 0;
    port.replies.assign(data + 1, data + size);
    port.loopStart = loopStart(port.replies, pacing);
}

void callStarts() { port.readSinceWrite = 0; }

const std::vector<Exchange> &exchanges() { return port.log; }
void clearExchanges() { port.log.clear(); }

void startRecording(kvsim::Device &device, Pacing pacing) {
    resetPort(pacing);
    port.device = &device;
    port.record.push_back('\0');  // mode byte: paced, finite
}

void writeRecording(const char *path) {
    const std::string &input = port.record;
    std::FILE *f = std::fopen(path, "wb");
    if (f == nullptr || std::fwrite(input.data(), 1, input.size(), f) != input.size()) std::exit(1);
    std::fclose(f);
}

}  // namespace kvfuzz

using kvfuzz::port;

extern "C" {

int OpenCom(const char *name) {
    if (name == nullptr || std::strcmp(name, kvfuzz::kPortName) != 0 || port.open) return -1;
    port.open = true;
    return kvfuzz::kHandle;
}

int CloseCom(int handle) {
    if (handle != kvfuzz::kHandle || !port.open) return 0;
    port.open = false;
    return 1;
}

int WriteCom(int handle, const void *buf, int len) {
    if (handle != kvfuzz::kHandle || !port.open || buf == nullptr || len < 0) return -1;
    const auto *bytes = static_cast<const uint8_t *>(buf);
    for (int i = 0; i < len; ++i) {
        kvfuzz::release(bytes[i]);
        port.readSinceWrite = 0;
        port.log.push_back({bytes[i], -1});
    }
    return len;
}

int ReadComWait(int handle, void *buf, int len, int waitMs) {
    if (handle != kvfuzz::kHandle || !port.open || buf == nullptr || len < 0) return -1;
    auto *out = static_cast<uint8_t *>(buf);
    int got = 0;
    while (got < len) {
        if (!port.eager && port.next >= port.released) break;
        int b = kvfuzz::replyAt(port.next);
        if (b < 0) {
            if (got == 0 && port.vanishes) return -1;
            break;
        }
        ++port.next;
        // The LF that ends a chunk of line replies is no reply byte.
        if (port.pacing == kvfuzz::Pacing::PerLine && port.device == nullptr && b == '\n') continue;
        // Only the bytes the host is given count: an endless line of ">\n"
        // hands over one byte for two taken from the input.
        if (++port.readSinceWrite > kvfuzz::kFloodLimit) {
            std::fprintf(stderr, "one call has read %zu reply bytes without sending one: it never stops reading\n",
                         port.readSinceWrite);
            std::abort();
        }
        out[got++] = static_cast<uint8_t>(b);
        if (!port.log.empty() && port.log.back().firstReply < 0) port.log.back().firstReply = b;
    }
    if (got < len) kvfuzz::advance(int64_t{std::max(waitMs, 0)} * 1000000);
    return got;
}

int ReadComUntil(int handle, void *buf, int len, int end, int gap_ms) {
    if (end < 0 || end > 0xFF) return -1;
    auto *out = static_cast<uint8_t *>(buf);
    int got = 0;
    while (got < len) {
        int n = ReadComWait(handle, out + got, 1, gap_ms);
        if (n <= 0) return got > 0 || n == 0 ? got : n;
        if (out[got++] == end) break;
    }
    return got;
}

int BufferedCom(int handle) {
    if (handle != kvfuzz::kHandle || !port.open) return -1;
    size_t end = port.eager ? SIZE_MAX : port.released;
    bool loops = port.endless && port.loopStart < port.replies.size();
    if (!loops) end = std::min(end, port.replies.size());
    end = std::min(end, kvfuzz::kReplyBudget);
    if (end <= port.next) return 0;
    return static_cast<int>(std::min<size_t>(end - port.next, 1u << 20));
}

char **ComPortList(void) {
    static char name[] = "/dev/fuzz";
    static char *list[] = {name, nullptr};
    return list;
}

int QueryCom(int handle, int *out) {
    if (handle != kvfuzz::kHandle || out == nullptr) return 0;
    *out = 1;
    return 1;
}

// The monotonic clock is the port's virtual one (see Time above); the other
// clocks, which the fuzzer itself reads, are the real ones.
__attribute__((visibility("default"))) int clock_gettime(clockid_t clock, struct timespec *ts) {
    if (kvfuzz::isVirtual(clock)) {
        *ts = kvfuzz::toTimespec(kvfuzz::readClock());
        return 0;
    }
    using Real = int (*)(clockid_t, struct timespec *);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "clock_gettime"));
    return real(clock, ts);
}

// The protocol layers pause between polls of a busy camera; a pause ends at
// once, its time passed on the virtual clock.
__attribute__((visibility("default"))) int nanosleep(const struct timespec *req, struct timespec *) {
    if (req != nullptr) kvfuzz::advance(kvfuzz::toNs(*req));
    return 0;
}
__attribute__((visibility("default"))) int clock_nanosleep(clockid_t, int flags, const struct timespec *req,
                                                           struct timespec *) {
    if (req == nullptr) return 0;
    int64_t ns = kvfuzz::toNs(*req);
    kvfuzz::advance((flags & TIMER_ABSTIME) != 0 ? ns - port.clockNs : ns);
    return 0;
}

}  // extern "C"
