/*
 * Works out and writes the camera's trigger mode word for the trigger dialog. Check boxes set or
 * clear one flag bit, and radio buttons replace the low four source bits through triggerSource.
 * TriggerRules reads the word from "TriggerMode", and apply computes the next word, logs it and
 * writes it back, reporting failures through the shell.
 */
#include "trigger_rules.h"

#include "camera_commands.h"
#include "log.h"

#include <cstdio>

namespace kvremote {

uint32_t triggerSource(TriggerControl control) {
    switch (control) {
    case TriggerControl::ExposureStartStop: return 2;
    case TriggerControl::Combined: return 3;
    // ProgrammedExposure lands here and selects source 0.
    default: return 0;
    }
}

uint32_t nextTriggerWord(uint32_t word, TriggerControl control, bool checked) {
    switch (control) {
    case TriggerControl::SlaveMode:
        return checked ? word | kTriggerSlaveMode : word & ~kTriggerSlaveMode;
    case TriggerControl::SyncHighActive:
        return checked ? word | kTriggerSyncHighActive : word & ~kTriggerSyncHighActive;
    default:
        // The flag bits survive, e.g. 0xC3 with ExposureStartStop gives (0xC3 & ~0xF) | 2 = 0xC2.
        return (word & ~kTriggerSourceMask) | triggerSource(control);
    }
}

uint32_t TriggerRules::load() {
    const CameraValue v = cam_.getProperty("TriggerMode");
    // A positive result or an absent value also yields 0, but only a negative result is reported.
    if (cam_.lastResult() != 0 || !present(v)) {
        if (cam_.lastResult() < 0) reportError(cam_.lastResult(), shell_, cam_.api());
        return 0;
    }
    return v.value.u;
}

std::optional<int> TriggerRules::triggerFlags() {
    const CameraValue v = cam_.getProperty("TriggerFlags");
    if (cam_.lastResult() != 0 || !present(v)) return std::nullopt;
    return v.value.i;
}

uint32_t TriggerRules::apply(uint32_t word, TriggerControl control, bool checked) {
    const uint32_t next = nextTriggerWord(word, control, checked);
    char line[64];
    std::snprintf(line, sizeof line, "Set Triggermode: %x", next);
    logStatus(line);
    const int rc = cam_.setIntProperty("TriggerMode", static_cast<int>(next));
    if (rc < 0) reportError(rc, shell_, cam_.api());
    // The new word is returned even after a refused write, so the dialog keeps showing it.
    return next;
}

}  // namespace kvremote
