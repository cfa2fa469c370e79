#include "pic_line.h"

#include "camctl.h"
#include "comio.h"
#include "reply_wait.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstring>

namespace camctl::pic {
namespace {

constexpr int kLineTimeoutMs = 50;
constexpr int kRawTimeoutMs = 200;
constexpr int kSyncAttempts = 5;
constexpr size_t kSyncLine = 30;
// A camera that never falls silent must not keep a drain going: at 9600 baud a
// reset report and its tail are well under a kilobyte and a second.
constexpr size_t kDrainByteLimit = 4096;
constexpr auto kDrainTimeLimit = std::chrono::milliseconds(2000);

// The reply waits stretched by the time-out scale of the camera opened last
// (one value for the whole library), worked out when it is set, not on every read.
int lineWaitMs = kLineTimeoutMs;
int rawWaitMs = kRawTimeoutMs;

}  // namespace

void setTimeoutScale(double scale) {
    lineWaitMs = scaledWaitMs(kLineTimeoutMs, scale);
    rawWaitMs = scaledWaitMs(kRawTimeoutMs, scale);
}

// readRaw with the rest awaited up to waitMs.
static int readRawWithin(int port, char *buffer, int count, int waitMs) {
    if (count <= 0) return 0;
    return ReadComWait(port, buffer, count, waitMs);
}

int readRaw(int port, char *buffer, int count) {
    return readRawWithin(port, buffer, count, rawWaitMs);
}

// One line as readLine reads it, with each byte awaited up to waitMs. The
// line comes in one read up to its CR: bytes beyond the CR stay in the port
// for the next read, and a reply costs a few calls instead of one per byte.
static int readLineWithin(int port, char *buffer, size_t size, int waitMs) {
    if (size == 0) return KV_ERR_BAD_ARGUMENT;
    const int room = static_cast<int>(std::min<size_t>(size - 1, INT_MAX));
    const int got = room > 0 ? ReadComUntil(port, buffer, room, '\r', waitMs) : 0;
    if (got > 0 && buffer[got - 1] == '\r') {
        buffer[got - 1] = '\0';
        return 1;
    }
    // A full buffer without a CR is a cut line: its rest is the next line.
    if (got == room) {
        buffer[got] = '\0';
        return 1;
    }
    buffer[got > 0 ? got : 0] = '\0';
    return KV_ERR_TIMEOUT;
}

int readLine(int port, char *buffer, size_t size) {
    return readLineWithin(port, buffer, size, lineWaitMs);
}

int drain(int port) {
    const auto start = std::chrono::steady_clock::now();
    for (size_t dropped = 0;; ++dropped) {
        char c = 0;
        // A byte time-out of silence ends the drain. It is not stretched: it awaits
        // no reply, and stretching it would lengthen every open and every error.
        if (ReadComWait(port, &c, 1, kLineTimeoutMs) <= 0) return 0;
        if (dropped >= kDrainByteLimit || std::chrono::steady_clock::now() - start > kDrainTimeLimit)
            return KV_ERR_COMM;
    }
}

int writeLine(int port, const char *text) {
    int len = static_cast<int>(std::strlen(text));
    if (len > 0 && WriteCom(port, text, len) != len) return KV_ERR_COMM;
    return WriteCom(port, "\r", 1) == 1 ? 0 : KV_ERR_COMM;
}

int sync(int port) {
    for (int attempt = 0; attempt < kSyncAttempts; ++attempt) {
        std::array<char, 2> prompt{};
        // The first look finds no prompt whenever a drain took it (after an
        // open, a reset or an error), so it keeps the unstretched wait; the
        // later ones await the prompt the bare CR asked for.
        const int waitMs = attempt == 0 ? kRawTimeoutMs : rawWaitMs;
        if (readRawWithin(port, prompt.data(), 2, waitMs) == 2 && prompt[0] == '=' && prompt[1] == '>') break;
        if (int r = drain(port); r < 0) return r;
        // A bare CR makes a ready PIC answer with an empty line and a new prompt.
        WriteCom(port, "\r", 1);
        std::array<char, kSyncLine> line{};
        readLine(port, line.data(), line.size());
    }
    return 0;
}

}  // namespace camctl::pic
