#include "progress.h"

#include "camctl.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace kvctl {
namespace {

constexpr int kBarWidth = 40;

// Ctrl-C presses since the scope began; the handler only counts them (and
// ends kvctl when the user insists), the progress callback acts on them.
volatile std::sig_atomic_t presses = 0;
volatile std::sig_atomic_t pressesToQuit = 2;

struct BarState {
    std::string label;
    int total = 100;
    Interrupt mode = Interrupt::Cancel;
    std::function<std::string()> notice;
    int shownPercent = -1;
    int last = -1;          // the last progress value
    bool drawn = false;     // a bar is on the terminal line
    int answered = 0;       // presses answered so far
    bool cancelAsked = false;
    bool goingOnNoted = false;
};
BarState bar;

int percentOf(int progress) {
    int percent = bar.total > 0 ? progress * 100 / bar.total : 100;
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    return percent;
}

// A whole line on stderr, below the bar if one is drawn.
void sayLine(const std::string &text) {
    if (bar.drawn) std::fputc('\n', stderr);
    bar.drawn = false;
    bar.shownPercent = -1;  // the bar starts again on the next line
    std::fprintf(stderr, "kvctl: %s\n", text.c_str());
    std::fflush(stderr);
}

// On a terminal the bar is redrawn in place; into a file or a pipe a line is
// written at every tenth, so that logs stay readable.
void draw(int percent) {
    if (percent == bar.shownPercent) return;
    if (!isatty(STDERR_FILENO)) {
        if (bar.shownPercent >= 0 && percent / 10 == bar.shownPercent / 10) return;
        bar.shownPercent = percent;
        std::fprintf(stderr, "%s: %d%%\n", bar.label.c_str(), percent);
        std::fflush(stderr);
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

// Whether the work is to stop now, after answering presses not yet answered.
bool wantsStop() {
    int now = presses;
    if (bar.mode == Interrupt::Cancel) {
        if (now == 0) return false;
        // The library asked again after a cancel: it is past the point where
        // it can stop, and finishes.
        if (bar.cancelAsked && !bar.goingOnNoted) {
            bar.goingOnNoted = true;
            sayLine(bar.label + " cannot stop at this stage; it goes on to the end");
        }
        bar.cancelAsked = true;
        return true;
    }
    if (now >= 1 && bar.answered == 0) {
        bar.answered = 1;
        std::string text = bar.notice ? bar.notice() : bar.label + " cannot be interrupted";
        sayLine(text + " (Ctrl-C again stops it anyway)");
    }
    return now >= 2;
}

int onProgress(int progress) {
    bar.last = progress;
    if (wantsStop()) return 1;
    draw(percentOf(progress));
    return 0;
}

extern "C" void onInterrupt(int) {
    presses = presses + 1;
    if (presses >= pressesToQuit) {
        // The user insists: no further exchange with the camera.
        static const char cancelled[] = "\nkvctl: stopped at once; the camera is left as it was at this moment\n";
        static const char unfinished[] =
            "\nkvctl: stopped at once in the middle of work that must not stop half-way; run the same command "
            "again before switching the camera off\n";
        const bool halfWay = pressesToQuit > 2;
        ssize_t ignored = halfWay ? write(STDERR_FILENO, unfinished, sizeof unfinished - 1)
                                  : write(STDERR_FILENO, cancelled, sizeof cancelled - 1);
        (void)ignored;
        _exit(130);
    }
}

struct sigaction previousAction;

}  // namespace

ProgressScope::ProgressScope(void *camera, std::string label, int total, Interrupt mode) {
    bar = BarState{};
    bar.label = std::move(label);
    bar.total = total;
    bar.mode = mode;
    presses = 0;
    pressesToQuit = mode == Interrupt::Cancel ? 2 : 3;
    struct sigaction sa{};
    sa.sa_handler = onInterrupt;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &previousAction);
    kvSetFeedback(camera, onProgress);
    camera_ = camera;
    draw(0);  // the work has begun, whenever its first report comes
}

ProgressScope::~ProgressScope() {
    kvSetFeedback(camera_, nullptr);
    sigaction(SIGINT, &previousAction, nullptr);
    if (bar.drawn) std::fputc('\n', stderr);
}

void ProgressScope::setNotice(std::function<std::string()> notice) { bar.notice = std::move(notice); }

void ProgressScope::finish() { draw(100); }

int ProgressScope::report(int progress) { return onProgress(progress); }

int ProgressScope::lastProgress() const { return bar.last; }

bool ProgressScope::interrupted() const { return presses > 0; }

}  // namespace kvctl
