// The program log. The main window routes it to its log window; without one the
// lines go to standard error.
#pragma once

#include <functional>
#include <string>

namespace kvremote {

enum class LogLevel { Verbose, Status, Warning, Error };

using LogSink = std::function<void(LogLevel, const std::string &)>;

// Installs `sink` (an empty one restores standard error); returns the previous.
LogSink setLogSink(LogSink sink);
void logMessage(LogLevel level, const std::string &text);

inline void logVerbose(const std::string &t) { logMessage(LogLevel::Verbose, t); }
inline void logStatus(const std::string &t) { logMessage(LogLevel::Status, t); }
inline void logWarning(const std::string &t) { logMessage(LogLevel::Warning, t); }
inline void logError(const std::string &t) { logMessage(LogLevel::Error, t); }

}  // namespace kvremote
