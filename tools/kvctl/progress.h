// A progress bar on stderr for long camera operations, fed by the library's
// progress callback, and Ctrl-C turned into a cancel through that callback.
#pragma once

#include <string>

namespace kvctl {

// While it lives, the camera's progress callback draws a bar for `label` with
// progress values from 0 to `total`, and Ctrl-C makes the callback cancel the
// operation (the library then returns -862). A second Ctrl-C ends kvctl at once.
class ProgressScope {
public:
    ProgressScope(void *camera, std::string label, int total);
    ~ProgressScope();
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

    // Draws the bar at its end when the operation succeeded.
    void finish();

    // Progress of work that reports to kvctl rather than to the library (0 to
    // total): draws the bar; non-zero once Ctrl-C asked to stop.
    int report(int progress);

private:
    void *camera_ = nullptr;
};

}  // namespace kvctl
