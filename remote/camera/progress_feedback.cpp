#include "progress_feedback.h"

namespace kvremote {

namespace {
// The library's callback carries no context: one progress dialog at a time,
// on the GUI thread.
Shell *g_progressShell = nullptr;
}  // namespace

ProgressFeedback::ProgressFeedback(KVCam &cam, Shell &shell, const std::string &title, const std::string &text)
    : cam_(cam), shell_(shell), outer_(g_progressShell) {
    shell_.beginProgress(title, text, false, false);
    g_progressShell = &shell_;
    if (cam_.api().setFeedback != nullptr) previous_ = cam_.api().setFeedback(cam_.handle(), &onProgress);
}

ProgressFeedback::~ProgressFeedback() {
    if (cam_.api().setFeedback != nullptr) cam_.api().setFeedback(cam_.handle(), previous_);
    g_progressShell = outer_;
    shell_.endProgress();
}

int ProgressFeedback::onProgress(int percent) {
    return g_progressShell != nullptr ? g_progressShell->updateProgress(percent) : 0;
}

}  // namespace kvremote
