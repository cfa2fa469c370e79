/*
 * Carries out the calibration dialog's actions on the current camera through a fixed table that
 * gives each of the eight voltage controls a live property, a DAC channel and a stored property.
 * Every public entry first asks calibrationCamera for a camera with the calibration flag and
 * reference voltages, and returns once it has logged why there is none. A control change writes
 * the live property, then the DAC only when dacFollows allows it. Restore and store move the words
 * between CalibrationState and the stored properties.
 */
#include "calibration.h"

#include "camera_commands.h"
#include "log.h"
#include "register_row.h"

namespace kvremote {

namespace {

// Both offsets share DAC 5, so only the one that matches the High Gain box may drive it (see
// dacFollows).
constexpr int kDacOffset = 5;
constexpr int kDacSkim = 3;

// Order matters: outside expert mode storeCalibration writes only the first kStoredAlways entries,
// so the two offsets and VSkim must stay first. Channel6 and Channel7 have neither a live property
// nor a DAC (-1), so only storing touches them.
const std::array<CalibrationVoltage, kCalibrationVoltages> kVoltages = {{
    {ID_CAL_OFFSET_LOW, "Offset LowGain", "IVoltageOffsetL", kDacOffset, "NV_IVoltageOffsetL"},
    {ID_CAL_OFFSET_HIGH, "Offset HighGain", "IVoltageOffsetH", kDacOffset, "NV_IVoltageOffsetH"},
    {ID_CAL_VSKIM, "VSkim", "IVoltageSkim", kDacSkim, "NV_IVoltageSkim"},
    {ID_CAL_VB1, "VB1", nullptr, 0, "NV_IVoltageVB1"},
    {ID_CAL_VB2, "VB2", nullptr, 1, "NV_IVoltageVB2"},
    {ID_CAL_VB3, "VB3", nullptr, 2, "NV_IVoltageVB3"},
    {ID_CAL_CH6, "Channel6", nullptr, -1, "NV_IVoltageCh6"},
    {ID_CAL_CH7, "Channel7", nullptr, -1, "NV_IVoltageCh7"},
}};

// Stored words written outside expert mode: the two offsets and the skim voltage.
constexpr int kStoredAlways = 3;

// The camera to calibrate, or null after saying why there is none. A camera
// without reference voltages (no "IVoltageSkim", as on the 640 family) gets
// no property and no DAC word from here.
KVCam *calibrationCamera(const CalibrationEnv &env) {
    if (env.camera == nullptr) {
        logError(kNoCurrentCamera);
        return nullptr;
    }
    if (!env.camera->hasFlag(kCamCalibration) || !env.camera->serves(Feature::ReferenceVoltages)) {
        logError("This camera does not support calibration.");
        return nullptr;
    }
    return env.camera;
}

// Whether the voltage at `index` drives its DAC under the current boxes.
bool dacFollows(int id, const CalibrationState &state) {
    // Takes the control id, not its table index. Example: with High Gain on, an Offset LowGain
    // change writes IVoltageOffsetL but leaves DAC 5 to the high-gain offset.
    switch (id) {
    case ID_CAL_OFFSET_LOW: return !state.highGain;
    case ID_CAL_OFFSET_HIGH: return state.highGain;
    case ID_CAL_VSKIM: return state.skim;
    default: return true;
    }
}

void check(int r, KVCam &cam, const CalibrationEnv &env) {
    // Only negative results count as errors; zero and positive results pass without a report.
    if (r < 0) reportError(r, env.shell, cam.api());
}

void voltageChanged(int index, const CalibrationState &state, KVCam &cam, const CalibrationEnv &env) {
    const CalibrationVoltage &v = kVoltages[static_cast<size_t>(index)];
    long code = state.codes[static_cast<size_t>(index)];
    // The property is written before the DAC, and a failed property write does not stop the DAC
    // write.
    if (v.property != nullptr) check(cam.setIntProperty(v.property, static_cast<int>(code)), cam, env);
    if (v.dacChannel >= 0 && dacFollows(v.id, state))
        check(cam.api().setDAC(cam.handle(), static_cast<unsigned>(v.dacChannel), static_cast<unsigned>(code)), cam,
              env);
}

}  // namespace

const std::array<CalibrationVoltage, kCalibrationVoltages> &calibrationVoltages() { return kVoltages; }

std::optional<int> calibrationIndex(int id) {
    for (int i = 0; i < kCalibrationVoltages; ++i)
        if (kVoltages[static_cast<size_t>(i)].id == id) return i;
    return std::nullopt;
}

void readCalibrationBoxes(CalibrationState &state, const CalibrationEnv &env) {
    KVCam *cam = calibrationCamera(env);
    if (cam == nullptr) return;
    int gain = cam->readCharacteristic(static_cast<int>(Characteristic::Gain));
    // A negative result is an error and keeps the box's previous value; any non-zero reading
    // counts as on.
    if (gain >= 0) state.highGain = gain != 0;
    int skim = cam->readCharacteristic(static_cast<int>(Characteristic::Skim));
    if (skim >= 0) state.skim = skim != 0;
}

void calibrationChanged(int id, const CalibrationState &state, const CalibrationEnv &env) {
    KVCam *cam = calibrationCamera(env);
    if (cam == nullptr) return;
    if (auto index = calibrationIndex(id)) {
        voltageChanged(*index, state, *cam, env);
    } else if (id == ID_CAL_HIGH_GAIN) {
        check(cam->api().setGain(cam->handle(), state.highGain ? 1u : 0u), *cam, env);
    } else if (id == ID_CAL_SKIM) {
        check(cam->api().setSkim(cam->handle(), state.skim ? 1 : 0), *cam, env);
    }
}

void setCalibrationVoltages(const CalibrationState &state, const CalibrationEnv &env) {
    // Each id goes through calibrationChanged, which checks the camera again, and the DAC writes
    // follow the boxes as they stand in state.
    for (int id : {ID_CAL_OFFSET_LOW, ID_CAL_OFFSET_HIGH, ID_CAL_VSKIM}) calibrationChanged(id, state, env);
}

void restoreCalibration(CalibrationState &state, const CalibrationEnv &env) {
    KVCam *cam = calibrationCamera(env);
    if (cam == nullptr) return;
    for (size_t i = 0; i < kVoltages.size(); ++i) {
        if (auto v = cam->intProperty(kVoltages[i].stored))
            state.codes[i] = *v;
        else
            check(cam->lastResult(), *cam, env);
    }
}

void storeCalibration(const CalibrationState &state, const CalibrationEnv &env) {
    KVCam *cam = calibrationCamera(env);
    if (cam == nullptr) return;
    // Example: outside expert mode count is 3, so VB1..VB3 and both channels keep whatever is
    // stored.
    int count = env.expert ? kCalibrationVoltages : kStoredAlways;
    for (int i = 0; i < count; ++i) {
        const auto &v = kVoltages[static_cast<size_t>(i)];
        check(cam->setIntProperty(v.stored, static_cast<int>(state.codes[static_cast<size_t>(i)])), *cam, env);
    }
}

}  // namespace kvremote
