// What the camera flows need from the main window besides modal prompts: the
// status field, the busy cursor, the help book and a progress dialog.
#pragma once

#include <string>

namespace kvremote {

inline constexpr const char *kStatusOk = "Status OK";
inline constexpr const char *kStatusError = "Error. See log window";
inline constexpr const char *kStatusResetting = "Resetting Camera - PLEASE WAIT";
inline constexpr const char *kHelpContents = "ch01.html";
inline constexpr const char *kHelpEepromUpdate = "ch01s05.html#sec_eeprom_update";

class Shell {
public:
    virtual ~Shell() = default;
    virtual void setStatus(const std::string &text) = 0;
    virtual void setBusy(bool busy) = 0;
    virtual void showHelp(const std::string &section) = 0;
    // A progress dialog from 0 to 100. `timed` adds elapsed, estimated and
    // remaining time; `cancellable` adds an abort button.
    virtual void beginProgress(const std::string &title, const std::string &text, bool timed,
                               bool cancellable) = 0;
    // Moves the bar; non-zero when the operator asked to stop.
    virtual int updateProgress(int percent) = 0;
    virtual void endProgress() = 0;
};

}  // namespace kvremote
