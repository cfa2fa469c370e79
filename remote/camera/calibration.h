// The rules of the calibration dialog: eight reference voltages held as DAC
// words, the "High Gain" and "Skim" boxes, and what each change sends to the
// camera. Free of widgets: the dialog copies its controls into a
// CalibrationState, calls these and copies the words back.
#pragma once

#include "kvcam.h"
#include "shell.h"

#include <array>
#include <optional>

namespace kvremote {

// Control ids of the dialog; the voltage controls are 10064, 10065, 10067 and
// 10069..10073, the boxes 10066 and 10068, the buttons 10074..10076.
enum : int {
    ID_CAL_OFFSET_LOW = 10064,
    ID_CAL_OFFSET_HIGH = 10065,
    ID_CAL_HIGH_GAIN = 10066,
    ID_CAL_VSKIM = 10067,
    ID_CAL_SKIM = 10068,
    ID_CAL_VB1 = 10069,
    ID_CAL_VB2 = 10070,
    ID_CAL_VB3 = 10071,
    ID_CAL_CH6 = 10072,
    ID_CAL_CH7 = 10073,
    ID_CAL_SET_VOLTAGES = 10074,
    ID_CAL_RESTORE = 10075,
    ID_CAL_STORE = 10076,
};

inline constexpr int kCalibrationVoltages = 8;

// One voltage control: its id, caption, the live property it writes (null:
// none), the DAC channel it drives (-1: none) and its stored property.
struct CalibrationVoltage {
    int id;
    const char *label;
    const char *property;
    int dacChannel;
    const char *stored;
};

// The eight controls in dialog order.
const std::array<CalibrationVoltage, kCalibrationVoltages> &calibrationVoltages();
// The index of the control with window id `id` in that order.
std::optional<int> calibrationIndex(int id);

struct CalibrationState {
    std::array<long, kCalibrationVoltages> codes{};
    bool highGain = false;
    bool skim = false;
};

// What the rules work on: the current camera (null when none is selected),
// the main window for error reports, and whether the program runs in expert
// mode.
struct CalibrationEnv {
    KVCam *camera;
    Shell &shell;
    bool expert = false;
};

// Reads the gain bit and the skim mode into the boxes, so that the DAC
// conditions follow what the camera really does.
void readCalibrationBoxes(CalibrationState &state, const CalibrationEnv &env);

// A change of the control or box `id`: the live property first (its error is
// reported), then the DAC word only when the box condition holds:
//   "Offset LowGain"  -> IVoltageOffsetL, DAC 5 while "High Gain" is off;
//   "Offset HighGain" -> IVoltageOffsetH, DAC 5 while "High Gain" is on;
//   "VSkim"           -> IVoltageSkim,    DAC 3 while "Skim" is on;
//   "VB1".."VB3"      -> DAC 0..2; "Channel6", "Channel7": nothing until stored;
//   "High Gain"       -> gain bit;  "Skim" -> skim mode 1 or 0.
void calibrationChanged(int id, const CalibrationState &state, const CalibrationEnv &env);

// "Set Voltages": the two offsets and the skim voltage again, so their
// properties are written and the DACs follow the current boxes.
void setCalibrationVoltages(const CalibrationState &state, const CalibrationEnv &env);

// "Restore from EEPROM": every word from its stored property. A word whose
// read fails keeps its value (the error is reported). No DAC is written.
void restoreCalibration(CalibrationState &state, const CalibrationEnv &env);

// "Store in EEPROM": the two offsets and the skim voltage; in expert mode also
// VB1..VB3, Channel6 and Channel7.
void storeCalibration(const CalibrationState &state, const CalibrationEnv &env);

}  // namespace kvremote
