#include "pic_line.h"

#include "camctl.h"
#include "comio.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace camctl::pic {
namespace {

constexpr int kLineTimeoutMs = 50;
constexpr int kRawTimeoutMs = 200;
constexpr int kSyncAttempts = 5;
constexpr size_t kDrainLine = 80;
constexpr size_t kSyncLine = 30;

// Bytes that arrived after a line's CR; delivered first by the next read. One
// buffer for the whole library: callers use it from one thread at a time.
struct CarryOver {
    std::array<char, 256> bytes{};
    size_t count = 0;
};
CarryOver carry;

}  // namespace

void clearCarryOver() { carry.count = 0; }

int readRaw(int port, char *buffer, int count) {
    if (count <= 0) return 0;
    int taken = static_cast<int>(std::min(carry.count, static_cast<size_t>(count)));
    std::memcpy(buffer, carry.bytes.data(), static_cast<size_t>(taken));
    std::memmove(carry.bytes.data(), carry.bytes.data() + taken, carry.count - static_cast<size_t>(taken));
    carry.count -= static_cast<size_t>(taken);
    if (taken == count) return taken;
    int r = ReadComWait(port, buffer + taken, count - taken, kRawTimeoutMs);
    if (r < 0) return taken > 0 ? taken : r;
    return taken + r;
}

int readLine(int port, char *buffer, size_t size) {
    if (size == 0) return KV_ERR_BAD_ARGUMENT;
    size_t stored = 0;
    // Carry-over first; a CR inside it ends the line and the rest stays carried.
    size_t used = 0;
    bool ended = false;
    while (used < carry.count && stored + 1 < size) {
        char c = carry.bytes[used++];
        if (c == '\r') {
            ended = true;
            break;
        }
        buffer[stored++] = c;
    }
    std::memmove(carry.bytes.data(), carry.bytes.data() + used, carry.count - used);
    carry.count -= used;
    while (!ended && stored + 1 < size) {
        char c = 0;
        if (ReadComWait(port, &c, 1, kLineTimeoutMs) <= 0) {
            buffer[stored] = '\0';
            return KV_ERR_TIMEOUT;
        }
        if (c == '\r') break;
        buffer[stored++] = c;
    }
    buffer[stored] = '\0';
    return 1;
}

int drain(int port) {
    std::array<char, kDrainLine> line{};
    while (readLine(port, line.data(), line.size()) > 0) {
    }
    return 0;
}

int writeLine(int port, const char *text) {
    int len = static_cast<int>(std::strlen(text));
    if (len > 0 && WriteCom(port, text, len) != len) return KV_ERR_COMM;
    return WriteCom(port, "\r", 1) == 1 ? 0 : KV_ERR_COMM;
}

int sync(int port) {
    for (int attempt = 0; attempt < kSyncAttempts; ++attempt) {
        std::array<char, 2> prompt{};
        if (readRaw(port, prompt.data(), 2) == 2 && prompt[0] == '=' && prompt[1] == '>') break;
        drain(port);
        // A bare CR makes a ready PIC answer with an empty line and a new prompt.
        WriteCom(port, "\r", 1);
        std::array<char, kSyncLine> line{};
        readLine(port, line.data(), line.size());
    }
    clearCarryOver();
    return 0;
}

}  // namespace camctl::pic
