// A progress bar on stderr for long camera operations, fed by the library's
// progress callback, and Ctrl-C turned into a cancel through that callback.
#pragma once

#include <functional>
#include <string>

namespace kvctl {

// How Ctrl-C acts on an operation.
enum class Interrupt {
    // The first Ctrl-C cancels at the next progress report (the library then
    // returns -862); a second one ends kvctl at once.
    Cancel,
    // Work that must not stop half-way: the first Ctrl-C is answered with the
    // notice and the work goes on; a second one cancels at the next progress
    // report; a third ends kvctl at once.
    FinishUnlessInsisted,
};

// While it lives, the camera's progress callback draws a bar for `label` with
// progress values from 0 to `total`, and Ctrl-C acts as `mode` says. On a
// terminal the bar is redrawn in place; into a file or a pipe a line is
// written at every tenth.
class ProgressScope {
public:
    ProgressScope(void *camera, std::string label, int total, Interrupt mode = Interrupt::Cancel);
    ~ProgressScope();
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

    // FinishUnlessInsisted: the line that answers the first Ctrl-C, made when
    // it is shown ("programming cannot be interrupted; 1210 of 2048 bytes left").
    void setNotice(std::function<std::string()> notice);

    // Draws the bar at its end when the operation succeeded.
    void finish();

    // Progress of work that reports to kvctl rather than to the library (0 to
    // total): draws the bar; non-zero once Ctrl-C asked to stop.
    int report(int progress);

    // The last progress value reported, or -1 before the first.
    int lastProgress() const;

    // Whether a Ctrl-C came while the scope lived, also one that could not stop
    // the work any more.
    bool interrupted() const;

private:
    void *camera_ = nullptr;
};

}  // namespace kvctl
