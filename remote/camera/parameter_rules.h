// The rules behind the parameter dialog, free of widgets: each handler takes
// plain values from the controls, talks to the camera through KVCam (and so
// through the camera's function table), logs, asks through the prompt, and
// returns what the controls must show afterwards. The dialog only moves
// values between its controls and these functions.
//
// Times cross this interface in milliseconds; the library speaks seconds.
#pragma once

#include "kvcam.h"
#include "prompt.h"
#include "shell.h"

#include <optional>
#include <string>
#include <vector>

namespace kvremote {

// Entries of the "Free Running" / "Extern Sync" / "Triggering" radio box.
enum class SyncChoice { FreeRunning = 0, ExternSync = 1, Triggering = 2 };
// Entries of "VurIza Control:".
enum class VurIzaMode { Default = 0, Off = 1, VurIza2 = 2 };

// One bit mode the camera offers: the library's mode number and its label.
struct BitModeEntry {
    int mode;
    std::string label;
};

// The label of a library bit-mode number ("8 Bit", "10 Bit", "Gain 2X",
// "Gain 4X", "LUT mode", "LFSR"), empty for a mode without a label.
std::string bitModeLabel(int mode);
// The modes whose bit is set in "BitmodeFlags", in mode order.
std::vector<BitModeEntry> offeredBitModes(unsigned bitmodeFlags);

// VurIza voltage code of a slider percentage: trunc(p * 32768 / 100 + 20480),
// with p held to 0..100.
int vurIzaCode(float percent);
// The percentage a code stands for, held to 0..100.
float vurIzaPercent(int code);

// The timing shown after every timing-related change.
struct Timing {
    float frameMs = 0;
    float exposureMs = 0;
    std::string frameText;     // "%0.2f"
    std::string exposureText;  // "%0.2f"
    std::string rateText;      // frames per second, "%0.2f"; "" when the frame time is unknown
};

// Everything the dialog loads at opening, in the order it is read.
struct ParameterState {
    float maxExposureMs = 0, minExposureMs = 0;
    Timing timing;
    SyncChoice sync = SyncChoice::FreeRunning;
    std::optional<int> triggerMode;
    bool constantFrameRate = false;
    std::optional<int> numberOfLuts;          // present: the LUT controls exist
    std::vector<BitModeEntry> bitModes;
    int bitMode = -1;                         // library mode number, -1 unknown
    std::optional<int> activeLut;
    std::optional<int> linePause;
    int sensorWidth = 0, sensorHeight = 0;
    WOI window{};
    std::optional<int> lineHopping;
    std::optional<int> mroi;                  // present: the mask controls exist
    int maskCount = 0;
    std::optional<int> fastMode;
    bool highGain = false;
    bool skim = false;
    std::optional<int> skimVoltage;           // "IVoltageSkim", DAC word
    VurIzaMode vurIzaMode = VurIzaMode::Default;
    float ll1 = 0, ll2 = 0, comp = 0;         // percent
    int typeCode = 0;
    std::optional<int> characteristicsFlags;
    std::vector<std::pair<std::string, int>> colourGains;  // "GainR", ... when present
};

// What the VurIza rule leaves on the page.
struct VurIzaView {
    bool slidersEnabled = false;
    float ll1 = 0, ll2 = 0, comp = 0;
};

// What the window rule leaves in the fields.
struct WindowView {
    WOI window{};
    std::optional<int> linePause;  // the "Line Pause" control is set to this
    Timing timing;
};

class ParameterRules {
public:
    ParameterRules(KVCam &cam, Prompt &prompt, Shell &shell) : cam_(cam), prompt_(prompt), shell_(shell) {}

    ParameterState load();
    // Re-reads frame and exposure time; a failed read is reported.
    Timing timing();

    void setSync(SyncChoice choice);

    // Exposure field ("ExposureTime [ms]"): text that is no number gives
    // "Value error" and nothing; otherwise the exposure rule. The timing after it.
    std::optional<Timing> setExposure(const std::string &text);
    // "FrameTime [ms]" and "Constant FrameRate": the CFR rule. `skim` is the
    // "Skim" box; the result says whether it must now be cleared.
    struct CfrView {
        Timing timing;
        bool clearSkim = false;
    };
    std::optional<CfrView> setFrameTime(const std::string &text, bool constantFrameRate, bool skim);

    // "Line Pause": the value the control must show and the timing.
    struct LinePauseView {
        int linePause = 0;
        Timing timing;
    };
    LinePauseView setLinePause(int value);

    // "Skim" box: the state the box must take.
    bool setSkim(bool checked, bool constantFrameRate);
    // "Skimming" slider: writes the skim voltage; the word the camera now holds.
    int setSkimVoltage(float sliderValue);

    // Window fields: the largest width for x and height for y.
    int maxWidthFor(int x) const;
    int maxHeightFor(int y) const;
    // "Set window values" with "Main WOI" (selection 0) or "Mask n".
    WindowView applyWindow(int selection, int x, int y, int width, int height);
    void setMasksOn(bool on);
    void setLineHopping(int n);

    void setHighGain(bool on);
    void setBitMode(int mode);
    void setLutSlot(int slot);
    // "Fast (66 MHz)": the timing after it.
    Timing setFastMode(bool on);
    void setColourGain(const std::string &name, int value);

    // VurIza rule: `changed` says what the person moved.
    enum class VurIzaChange { Mode, LL1, LL2, Comp };
    VurIzaView setVurIza(VurIzaMode mode, float ll1, float ll2, float comp, bool skim, float skimSlider,
                         VurIzaChange changed);

    // Bottom buttons. Store and factory reset ask first; true when they ran.
    void resetToDefaults();
    bool storeInEeprom();
    bool factoryReset();

    // For the dialog's own checks.
    KVCam &camera() { return cam_; }

private:
    // Property value when the camera has the property (code 0); a missing
    // feature (32) or an error counts as absent.
    std::optional<int> intIfPresent(const char *name);
    std::optional<float> floatIfPresent(const char *name);
    void report(int code);
    void setVurIza2(float ll1, float ll2, float comp);
    int writeSkimVoltage(float sliderValue);

    KVCam &cam_;
    Prompt &prompt_;
    Shell &shell_;
    int sensorWidth_ = 0;
    int sensorHeight_ = 0;
    int typeCode_ = 0;
};

// "%0.2f".
std::string formatMs(float value);

}  // namespace kvremote
