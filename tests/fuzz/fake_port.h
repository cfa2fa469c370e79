// An in-process serial port for the protocol fuzz targets: comio's functions
// answered from a byte buffer instead of a terminal. Nothing waits: a read that
// finds no byte returns at once as a time-out would, and sleeps return at once.
//
// The first input byte chooses how the camera behaves, the rest are its replies:
//   bit 0  eager: every reply byte is there from the start (noise, late replies);
//          else paced: replies come out only as the host sends (see Pacing)
//   bits 1 and 3 both set  endless: the replies do not end (a camera that never
//          falls silent): byte replies repeat from the start, line replies
//          repeat their last line
//   bit 2  the port vanishes once the replies are used up (reads fail)
//
// However the input is made, the camera falls silent after kReplyBudget reply
// bytes: an endless camera would otherwise keep one input busy for hundreds of
// thousands of exchanges (a 2^15-entry LUT moved in full, a drain per command
// that stops only at its byte limit), while every path is reached with far
// fewer (a LUT header may describe a table of two entries as well). So that
// the silence does not hide a reader that would never stop, one library call
// that reads more than kFloodLimit reply bytes without sending a byte in
// between is a finding: each reader of a flood (a drain, a report of lines)
// has its own smaller limit. The targets make their calls through call().
#pragma once

#include "device.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvfuzz {

enum class Pacing {
    PerByte,  // one reply byte per host byte (the register protocol)
    PerLine,  // one reply chunk per CR the host sends; chunks end with LF in the input
};

constexpr size_t kReplyBudget = size_t{1} << 15;
constexpr size_t kFloodLimit = kReplyBudget / 2;

// Serves the next fuzz input on the fake port.
void loadReplies(const uint8_t *data, size_t size, Pacing pacing);

// A library call starts: its reading of a flood is counted from here.
void callStarts();

template <typename F, typename... Args>
auto call(F f, Args... args) {
    callStarts();
    return f(args...);
}

// Each host byte with the first reply byte the host read after it (-1: none),
// since the input was loaded or the log cleared.
struct Exchange {
    uint8_t host;
    int firstReply;
};
const std::vector<Exchange> &exchanges();
void clearExchanges();

// Records a conversation instead: host bytes go to `device`, and its replies
// become an input (mode byte 0) that replays the same conversation.
void startRecording(kvsim::Device &device, Pacing pacing);
// Writes the recorded input to `path`; a file that cannot be written ends the
// program with status 1.
void writeRecording(const char *path);

// The path every fake open accepts.
constexpr const char *kPortName = "/dev/fuzz";

}  // namespace kvfuzz
