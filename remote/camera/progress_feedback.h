// Routes the library's progress callback to the shell's progress dialog for
// as long as the object lives, and puts the previous callback back after.
#pragma once

#include "kvcam.h"
#include "shell.h"

namespace kvremote {

class ProgressFeedback {
public:
    // Opens the progress dialog (title, text) and installs the callback.
    ProgressFeedback(KVCam &cam, Shell &shell, const std::string &title, const std::string &text);
    ~ProgressFeedback();
    ProgressFeedback(const ProgressFeedback &) = delete;
    ProgressFeedback &operator=(const ProgressFeedback &) = delete;

private:
    // The library callback: moves the bar; non-zero when the operator stops.
    static int onProgress(int percent);

    KVCam &cam_;
    Shell &shell_;
    Shell *outer_;
    kvFeedbackFn previous_ = nullptr;
};

}  // namespace kvremote
