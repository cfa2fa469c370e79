#include "settings_apply.h"

#include "readback.h"
#include "value_ranges.h"

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace kvctl {
namespace {

std::string where(const std::string &file, const Setting &s) {
    return file + ":" + std::to_string(s.line) + ": " + s.row->name;
}

int failedStatus(int code) { return code == KV_ERR_CANCELLED ? kExitCancelled : kExitFailed; }

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void onLoadInterrupt(int) { g_interrupted = 1; }

// While the file is applied, Ctrl-C stops the writes after the property under
// way, and the values from before the load are put back. The handler lasts
// for one signal: a second Ctrl-C ends kvctl at once.
class InterruptScope {
public:
    InterruptScope() {
        g_interrupted = 0;
        struct sigaction sa {};
        sa.sa_handler = onLoadInterrupt;
        sa.sa_flags = SA_RESTART | SA_RESETHAND;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &previous_);
    }
    ~InterruptScope() { sigaction(SIGINT, &previous_, nullptr); }
    InterruptScope(const InterruptScope &) = delete;
    InterruptScope &operator=(const InterruptScope &) = delete;
    bool interrupted() const { return g_interrupted != 0; }

private:
    struct sigaction previous_ {};
};

// The value in force, kept in the form a settings file gives it, so that it
// goes back through the same write as the file's value.
int readInForce(void *camera, const Setting &s, ParsedValue *out, std::string *why) {
    CameraValue v{};
    int r = readProperty(camera, *s.row, &v);
    if (r == KV_NOT_SUPPORTED) {
        *why = "not available on this camera";
        return r;
    }
    if (r != 0) {
        *why = std::string("cannot read the value in force: ") + kvGetErrorString(r);
        return r;
    }
    std::string error;
    auto value = parseValue(*s.row, formatValue(*s.row, v, true), &error, v.type != 0 ? v.type : 0);
    if (!value) {
        *why = "the value in force cannot be kept: " + error;
        return KV_ERR_TYPE_MISMATCH;
    }
    *out = std::move(*value);
    return 0;
}

// Writes back the values in force before the load for the first `count`
// settings, in the order they were applied, then reads each to see that it
// holds again. Reports on stderr which ones do not.
void restore(void *camera, const std::vector<Setting> &settings, std::vector<ParsedValue> &before, size_t count) {
    std::vector<std::string> failed;
    std::vector<bool> written(count, false);
    for (size_t k = 0; k < count; ++k) {
        int r = writeProperty(camera, *settings[k].row, before[k].record());
        if (r < 0 || r == KV_NOT_SUPPORTED)
            failed.push_back(std::string(settings[k].row->name) + " (" + kvGetErrorString(r) + ")");
        else
            written[k] = true;
    }
    std::string names;
    for (size_t k = 0; k < count; ++k) {
        if (!written[k]) continue;
        Readback back = readBack(camera, *settings[k].row, before[k]);
        const std::string name = settings[k].row->name;
        if (back.result != 0)
            failed.push_back(name + " (cannot be read: " + kvGetErrorString(back.result) + ")");
        else if (!back.same)
            failed.push_back(name + " (holds " + back.held + ", held " + before[k].shown + " before)");
        else
            names += (names.empty() ? "" : ", ") + name;
    }
    if (!names.empty()) std::fprintf(stderr, "kvctl: the values from before the load were restored: %s\n", names.c_str());
    for (const std::string &f : failed) std::fprintf(stderr, "kvctl: could not restore %s\n", f.c_str());
}

}  // namespace

int applySettings(const Session &session, const std::string &file, std::vector<Setting> settings) {
    void *camera = session.camera;
    for (const Setting &s : settings) {
        if (auto why = outOfRange(camera, *s.row, s.value)) {
            std::fprintf(stderr, "kvctl: %s: %s; nothing was changed\n", where(file, s).c_str(), why->c_str());
            return kExitFailed;
        }
    }
    // kvctl's order, whatever the file's: later rows may depend on earlier ones.
    std::stable_sort(settings.begin(), settings.end(),
                     [](const Setting &a, const Setting &b) { return rowIndex(a.row) < rowIndex(b.row); });
    InterruptScope ctrlC;
    std::vector<ParsedValue> before(settings.size());
    for (size_t k = 0; k < settings.size(); ++k) {
        std::string why;
        if (int r = readInForce(camera, settings[k], &before[k], &why); r != 0) {
            std::fprintf(stderr, "kvctl: %s: %s; nothing was changed\n", where(file, settings[k]).c_str(), why.c_str());
            return failedStatus(r);
        }
    }
    if (ctrlC.interrupted()) {
        std::fprintf(stderr, "kvctl: settings load interrupted; nothing was changed\n");
        return kExitCancelled;
    }
    for (size_t k = 0; k < settings.size(); ++k) {
        Setting &s = settings[k];
        int r = writeProperty(camera, *s.row, s.value.record());
        if (r < 0 || r == KV_NOT_SUPPORTED) {
            std::fprintf(stderr, "kvctl: %s = %s was refused: %s\n", where(file, s).c_str(), s.value.shown.c_str(),
                         kvGetErrorString(r));
            restore(camera, settings, before, k + 1);
            return failedStatus(r);
        }
        if (ctrlC.interrupted() && k + 1 < settings.size()) {
            std::fprintf(stderr, "kvctl: settings load interrupted after %s\n", where(file, s).c_str());
            restore(camera, settings, before, k + 1);
            return kExitCancelled;
        }
    }
    int status = kExitOk;
    bool adjusted = false;
    for (Setting &s : settings) {
        Readback back = readBack(camera, *s.row, s.value);
        if (back.result != 0) {
            std::fprintf(stderr, "kvctl: %s: cannot be read back: %s\n", where(file, s).c_str(),
                         kvGetErrorString(back.result));
            status = failedStatus(back.result);
        } else if (!back.same) {
            std::fprintf(stderr, "kvctl: %s: %s was taken as %s\n", where(file, s).c_str(), s.value.shown.c_str(),
                         back.held.c_str());
            adjusted = true;
        }
    }
    if (status == kExitOk && adjusted && session.strict) return kExitAdjusted;
    return status;
}

}  // namespace kvctl
