// The trigger mode word of the trigger dialog, free of widgets: the word that
// each check box or radio button leaves, and writing it to the camera.
//
// Bits: 0x40 slave mode (external master clock), 0x80 sync pulses high
// active; low four bits the trigger source: 0 external trigger with programmed
// exposure, 2 external trigger starts the exposure and stops it, 3 combined
// trigger/exposure.
#pragma once

#include "kvcam.h"
#include "shell.h"

#include <cstdint>
#include <optional>

namespace kvremote {

enum class TriggerControl { SlaveMode, SyncHighActive, ProgrammedExposure, ExposureStartStop, Combined };

inline constexpr uint32_t kTriggerSlaveMode = 0x40;
inline constexpr uint32_t kTriggerSyncHighActive = 0x80;
inline constexpr uint32_t kTriggerSourceMask = 0xF;

// The word after `control` was clicked (`checked`: the check box's new state;
// ignored for radio buttons, which always select their source).
uint32_t nextTriggerWord(uint32_t word, TriggerControl control, bool checked);

// The source (low four bits) a radio button selects.
uint32_t triggerSource(TriggerControl control);

class TriggerRules {
public:
    TriggerRules(KVCam &cam, Shell &shell) : cam_(cam), shell_(shell) {}

    // The camera's "TriggerMode"; 0 when it cannot be read (reported).
    uint32_t load();
    // "TriggerFlags" when the camera has it.
    std::optional<int> triggerFlags();
    // Updates the word, logs "Set Triggermode: %x" and writes it. A refused
    // write is reported and the word stays changed.
    uint32_t apply(uint32_t word, TriggerControl control, bool checked);

private:
    KVCam &cam_;
    Shell &shell_;
};

}  // namespace kvremote
