// A Camera Link serial library for the tests, built in several variants:
//   FAKE_GOOD        two channels that answer each byte with the byte plus one;
//   FAKE_BUSY        one channel, always in use;
//   FAKE_INIT_FAILS  no channel ever opens;
//   FAKE_NO_WRITE    lacks clSerialWrite.
// Reads follow the standard: all bytes asked for within the time-out, or a
// time-out with nothing taken. fakeControl() lets a test inject failures.
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int32_t kNoError = 0;
constexpr int32_t kPortInUse = -10003;
constexpr int32_t kTimeout = -10004;
constexpr int32_t kInvalidIndex = -10005;
constexpr int32_t kInvalidReference = -10006;

struct Channel {
    std::mutex mutex;
    std::deque<char> received;
    bool open = false;
    int32_t failWith = 0;  // injected result of every read and write
};
Channel channels[2];

}  // namespace

#if defined(FAKE_GOOD)
constexpr uint32_t kChannels = 2;
#else
constexpr uint32_t kChannels = 1;
#endif

EXPORT int32_t clSerialInit(uint32_t index, void **ref) {
    *ref = nullptr;
#if defined(FAKE_BUSY)
    (void)index;
    return kPortInUse;
#elif defined(FAKE_INIT_FAILS)
    (void)index;
    return kInvalidIndex;
#else
    if (index >= kChannels) return kInvalidIndex;
    std::lock_guard lock(channels[index].mutex);
    if (channels[index].open) return kPortInUse;
    channels[index].open = true;
    channels[index].received.clear();
    *ref = &channels[index];
    return kNoError;
#endif
}

EXPORT int32_t clSerialRead(void *ref, char *buffer, uint32_t *size, uint32_t timeoutMs) {
    if (ref == nullptr) return kInvalidReference;
    auto &ch = *static_cast<Channel *>(ref);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard lock(ch.mutex);
            if (ch.failWith != 0) return ch.failWith;
            if (ch.received.size() >= *size) {
                for (uint32_t i = 0; i < *size; ++i) {
                    buffer[i] = ch.received.front();
                    ch.received.pop_front();
                }
                return kNoError;
            }
        }
        if (std::chrono::steady_clock::now() >= end) return kTimeout;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

#if !defined(FAKE_NO_WRITE)
EXPORT int32_t clSerialWrite(void *ref, char *buffer, uint32_t *size, uint32_t) {
    if (ref == nullptr) return kInvalidReference;
    auto &ch = *static_cast<Channel *>(ref);
    std::lock_guard lock(ch.mutex);
    if (ch.failWith != 0) return ch.failWith;
    for (uint32_t i = 0; i < *size; ++i) ch.received.push_back(static_cast<char>(buffer[i] + 1));
    return kNoError;
}
#endif

EXPORT void clSerialClose(void *ref) {
    if (ref == nullptr) return;
    auto &ch = *static_cast<Channel *>(ref);
    std::lock_guard lock(ch.mutex);
    ch.open = false;
    ch.failWith = 0;
}

EXPORT int32_t clGetNumSerialPorts(uint32_t *count) {
    *count = kChannels;
    return kNoError;
}

EXPORT int32_t clGetNumBytesAvail(void *ref, uint32_t *count) {
    if (ref == nullptr) return kInvalidReference;
    auto &ch = *static_cast<Channel *>(ref);
    std::lock_guard lock(ch.mutex);
    *count = static_cast<uint32_t>(ch.received.size());
    return kNoError;
}

// Test control: every later read and write of the channel returns `result` (0 clears).
EXPORT void fakeControl(uint32_t index, int32_t result) {
    std::lock_guard lock(channels[index].mutex);
    channels[index].failWith = result;
}

// Test control: whether the channel is open now.
EXPORT int fakeIsOpen(uint32_t index) {
    std::lock_guard lock(channels[index].mutex);
    return channels[index].open ? 1 : 0;
}
