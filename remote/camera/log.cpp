/*
 * Keeps one process-wide sink in a function-local static. logMessage hands each line to that sink,
 * or to standard error when the sink is empty.
 */
#include "log.h"

#include <cstdio>

namespace kvremote {

namespace {
LogSink &currentSink() {
    static LogSink sink;
    return sink;
}
}  // namespace

LogSink setLogSink(LogSink sink) {
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

void logMessage(LogLevel level, const std::string &text) {
    if (currentSink()) {
        currentSink()(level, text);
        return;
    }
    // Indexed in LogLevel order.
    static const char *const prefix[] = {"", "", "Warning: ", "Error: "};
    std::fprintf(stderr, "%s%s\n", prefix[static_cast<int>(level)], text.c_str());
}

}  // namespace kvremote
