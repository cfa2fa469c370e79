#include "progress.h"

#include "camctl.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace kvctl {
namespace {

constexpr int kBarWidth = 40;

volatile std::sig_atomic_t interrupted = 0;

struct BarState {
    std::string label;
    int total = 100;
    int shownPercent = -1;
    bool drawn = false;
};
BarState bar;

// On a terminal the bar is redrawn in place; into a file or a pipe a line is
// written at every tenth, so that logs stay readable.
void draw(int percent) {
    if (percent == bar.shownPercent) return;
    if (!isatty(STDERR_FILENO)) {
        if (bar.shownPercent >= 0 && percent / 10 == bar.shownPercent / 10) return;
        bar.shownPercent = percent;
        std::fprintf(stderr, "%s: %d%%\n", bar.label.c_str(), percent);
        return;
    }
    bar.shownPercent = percent;
    bar.drawn = true;
    int filled = percent * kBarWidth / 100;
    std::string line(static_cast<size_t>(filled), '#');
    line.append(static_cast<size_t>(kBarWidth - filled), '.');
    std::fprintf(stderr, "\r%s [%s] %3d%%", bar.label.c_str(), line.c_str(), percent);
    std::fflush(stderr);
}

int onProgress(int progress) {
    if (interrupted) return 1;
    int percent = bar.total > 0 ? progress * 100 / bar.total : 100;
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    draw(percent);
    return 0;
}

extern "C" void onInterrupt(int) {
    if (interrupted) _exit(130);  // a second Ctrl-C: the user insists
    interrupted = 1;
}

struct sigaction previousAction;

}  // namespace

ProgressScope::ProgressScope(void *camera, std::string label, int total) {
    bar = BarState{std::move(label), total, -1, false};
    interrupted = 0;
    struct sigaction sa{};
    sa.sa_handler = onInterrupt;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &previousAction);
    kvSetFeedback(camera, onProgress);
    camera_ = camera;
}

ProgressScope::~ProgressScope() {
    kvSetFeedback(camera_, nullptr);
    sigaction(SIGINT, &previousAction, nullptr);
    if (bar.drawn) std::fputc('\n', stderr);
}

void ProgressScope::finish() { draw(100); }

int ProgressScope::report(int progress) { return onProgress(progress); }

}  // namespace kvctl
