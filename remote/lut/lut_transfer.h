// The LUT editor's work with the camera and with files, free of widgets: the
// transfer targets, Send and Receive through the camera library with a
// progress dialog that can stop them, and LUT files.
#pragma once

#include "kvcam.h"
#include "lut_geometry.h"
#include "lut_model.h"
#include "prompt.h"
#include "shell.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kvremote {

inline constexpr int kLiveLUTTarget = 0x80;
inline constexpr unsigned kLUTBitMode = 12;

// The camera's LUT geometry from "LUTFlags"; no LUT when the property is
// missing. A camera without stored slots counts as one without a LUT.
kvlut::LUTGeometry readLUTGeometry(KVCam &cam);
inline bool editorHasLUT(const kvlut::LUTGeometry &g) { return g.hasLUT() && g.slots > 0; }

// "Depth: %d (%d bytes)".
std::string depthText(const kvlut::LUTGeometry &g);

// "RAM", then "EEPROM %d" for each slot.
std::vector<std::string> targetChoices(int slots);

// The library's `which` for a target choice: "RAM" (0) is the live LUT, entry
// k + 1 is slot k; none for no selection.
std::optional<int> targetCode(int selection);

// Which editor controls are enabled. In Free mode "Load from file" is on and
// "Delete" and the set list are off; in Spline mode the reverse. Without a LUT
// everything that would act on the LUT is off.
struct EditorControls {
    bool send, receive, target, load, save, remove, sets;
};
EditorControls editorControls(kvlut::CurveType type, bool hasLUT);

// The progress dialog of a transfer, counting entries.
class TransferProgress {
public:
    virtual ~TransferProgress() = default;
    virtual void begin(const std::string &title, const std::string &message, int maximum) = 0;
    // Non-zero when the operator asked to stop.
    virtual int update(int value) = 0;
    virtual void end() = 0;
};

// Sends the model's LUT (sampled from the spline first in Spline mode) to the
// target chosen by `selection`. For "RAM" the camera is put into LUT bit mode
// first: `selectLUTMode` (may be empty) selects "LUT mode" in the parameter
// dialog, bit mode 12 is set and "Autoenabling LUT mode" goes to the status
// line. Library errors go to the error reporter. The library's result; 0
// when nothing was sent (no selection).
int sendLUT(KVCam &cam, kvlut::LUTModel &model, int selection, TransferProgress &progress, Shell &shell,
            const std::function<void()> &selectLUTMode);

// Receives the target's LUT into the model and switches it to Free mode,
// whatever the outcome. Only a complete table replaces the model's bytes: a
// failed or stopped transfer leaves them as they were.
int receiveLUT(KVCam &cam, kvlut::LUTModel &model, int selection, TransferProgress &progress, Shell &shell);

// Reads a LUT file into the model and switches it to Free mode. A file that
// cannot be read or does not fit shows "Invalid LUT hex file, Error %d\n"
// (with both sizes for a file of another size) and leaves the LUT alone.
int loadLUTFile(kvlut::LUTModel &model, const std::string &path, Prompt &prompt);

// Writes the model's LUT (in Spline mode: freshly sampled) as a LUT file; a
// failure shows the write-error message.
int saveLUTFile(kvlut::LUTModel &model, const std::string &path, Prompt &prompt);

}  // namespace kvremote
