// Loading the parameter dialog and the timing, sync, skim and characteristic
// rules. The window, VurIza and stored-settings rules have files of their own.
#include "parameter_rules.h"

#include "camera_commands.h"
#include "log.h"
#include "value_slider_math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvremote {

namespace {

// The DAC channel that the skim voltage register ("IVoltageSkim") drives.
constexpr unsigned kSkimDacChannel = 3;

// Only the names the camera answers for end up in the loaded colour gains.
constexpr const char *kColourGains[] = {"GainR", "GainG1", "GainG2", "GainB"};

// Two decimals: 33.333 gives "33.33".
std::string format2(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f", v);
    return text;
}

}  // namespace

std::string formatMs(float value) { return format2(value); }

// A mode without a label here gets an empty string and is left out of the offered list.
std::string bitModeLabel(int mode) {
    switch (mode) {
    case 0: return "8 Bit";
    case 2: return "10 Bit";
    case 9: return "Gain 2X";
    case 10: return "Gain 4X";
    case 12: return "LUT mode";
    case 31: return "LFSR";
    default: return {};
    }
}

// Bit n of flags offers mode n. Flags 0x5 set bits 0 and 2, so "8 Bit" and "10 Bit" are offered.
std::vector<BitModeEntry> offeredBitModes(unsigned flags) {
    std::vector<BitModeEntry> modes;
    for (int mode = 0; mode < 32; ++mode)
        if ((flags >> mode) & 1u) {
            std::string label = bitModeLabel(mode);
            if (!label.empty()) modes.push_back({mode, std::move(label)});
        }
    return modes;
}

// Stricter than KVCam::intProperty: any non-zero code, positive warnings included, counts as
// absent.
std::optional<int> ParameterRules::intIfPresent(const char *name) {
    const CameraValue v = cam_.getProperty(name);
    if (cam_.lastResult() != 0 || !present(v)) return std::nullopt;
    if (v.type == CV_FLOAT) return static_cast<int>(v.value.f);
    if (v.type == CV_STRING || v.type == CV_ARRAY) return std::nullopt;
    return v.value.i;
}

std::optional<float> ParameterRules::floatIfPresent(const char *name) {
    const CameraValue v = cam_.getProperty(name);
    if (cam_.lastResult() != 0 || !present(v)) return std::nullopt;
    if (v.type == CV_FLOAT) return v.value.f;
    if (v.type == CV_STRING || v.type == CV_ARRAY) return std::nullopt;
    return static_cast<float>(v.value.i);
}

void ParameterRules::report(int code) { reportError(code, shell_, cam_.api()); }

// The readers answer in seconds and the fields show milliseconds: a frame of 0.02 s shows "20.00"
// with a rate of "50.00". A failed reader is reported and shown as 0.
Timing ParameterRules::timing() {
    const CamctlApi &api = cam_.api();
    Timing t;
    const float frame = api.readFrameTime(cam_.handle());
    const float exposure = api.readExposureTime(cam_.handle());
    // The readers return a failure as its negative code.
    if (frame < 0) report(static_cast<int>(frame));
    if (exposure < 0) report(static_cast<int>(exposure));
    t.frameMs = frame < 0 ? 0 : frame * 1000.0f;
    t.exposureMs = exposure < 0 ? 0 : exposure * 1000.0f;
    t.frameText = format2(t.frameMs);
    t.exposureText = format2(t.exposureMs);
    // A zero frame time gets no rate, which also avoids dividing by zero.
    t.rateText = t.frameMs > 0 ? format2(1000.0 / t.frameMs) : std::string();
    return t;
}

ParameterState ParameterRules::load() {
    const CamctlApi &api = cam_.api();
    void *h = cam_.handle();
    ParameterState s;
    // The limits come in seconds, and a missing one becomes 0 ms.
    s.maxExposureMs = floatIfPresent("MaxExposure").value_or(0) * 1000.0f;
    s.timing = timing();
    s.minExposureMs = floatIfPresent("MinExposure").value_or(0) * 1000.0f;
    const int sync = api.readSync(h);
    // Only 1 means external sync. 0 and every negative code show free running.
    s.sync = sync == 1 ? SyncChoice::ExternSync : SyncChoice::FreeRunning;
    s.triggerMode = intIfPresent("TriggerMode");
    // Example: TriggerMode 0x12 with external sync has low nibble 2, so the dialog shows
    // triggering.
    if (s.triggerMode && sync == 1 && (*s.triggerMode & 0xF) != 0) s.sync = SyncChoice::Triggering;
    // A family lacking the feature answers KV_ERR_UNSUPPORTED here, which does not compare as on.
    s.constantFrameRate = cam_.readCharacteristic(static_cast<int>(Characteristic::CFR)) == 1;
    s.numberOfLuts = intIfPresent("NumberOfLUTs");
    // Zero LUTs counts as none, so ActiveLUT is not read and the LUT editor stays off.
    if (s.numberOfLuts && *s.numberOfLuts == 0) s.numberOfLuts.reset();
    s.bitModes = offeredBitModes(static_cast<unsigned>(intIfPresent("BitmodeFlags").value_or(0)));
    s.bitMode = cam_.readCharacteristic(static_cast<int>(Characteristic::BitMode));
    if (s.numberOfLuts) s.activeLut = intIfPresent("ActiveLUT");
    s.linePause = intIfPresent("LinePause");

    const CameraValue res = cam_.getProperty("Resolution");
    // A failed read keeps the last good resolution in the members, so the state shows those
    // earlier values.
    if (cam_.lastResult() == 0 && res.type == CV_ARRAY && res.count >= 2 && res.value.a != nullptr) {
        sensorWidth_ = res.value.a[0];
        sensorHeight_ = res.value.a[1];
    }
    s.sensorWidth = sensorWidth_;
    s.sensorHeight = sensorHeight_;
    // A failed read is reported, and the window shown is whatever the camera object holds
    // afterwards.
    if (const int rc = cam_.readWOI(); rc < 0) report(rc);
    s.window = cam_.woi();

    s.lineHopping = intIfPresent("LineHopping");
    s.mroi = intIfPresent("MROI");
    if (s.mroi) {
        // This flag is what makes effectiveLineCount count the mask spans. The mask count comes
        // from identify.
        cam_.setFlags(kCamHasMasks);
        s.maskCount = cam_.maskCount();
    }
    s.fastMode = intIfPresent("FastMode");
    s.skimVoltage = intIfPresent("IVoltageSkim");
    s.highGain = cam_.readCharacteristic(static_cast<int>(Characteristic::Gain)) == 1;
    s.skim = cam_.readCharacteristic(static_cast<int>(Characteristic::Skim)) > 0;

    int volt1 = 0, volt2 = 0;
    float comp = 0;
    const int vuriza = cam_.serves(Feature::VurIza) ? api.readVurIza2(h, &volt1, &volt2, &comp) : KV_NOT_SUPPORTED;
    if (vuriza >= 0) {
        s.ll1 = vurIzaPercent(volt1);
        s.ll2 = vurIzaPercent(volt2);
        // A non-finite compensation shows 0, and any other value is held to 0..100.
        s.comp = std::isfinite(comp) ? clampSliderValue(comp, 0.0f, 100.0f) : 0.0f;
        // Result 1 selects the VurIza2 mode, and any other non-negative result selects the default
        // mode.
        s.vurIzaMode = vuriza == 1 ? VurIzaMode::VurIza2 : VurIzaMode::Default;
    }

    // Kept in the member as well, and 0 when the camera has no TypeCode.
    typeCode_ = intIfPresent("TypeCode").value_or(0);
    s.typeCode = typeCode_;
    s.characteristicsFlags = intIfPresent("CharacteristicsFlags");
    for (const char *name : kColourGains)
        if (auto v = intIfPresent(name)) s.colourGains.emplace_back(name, *v);
    return s;
}

void ParameterRules::setSync(SyncChoice choice) {
    // External sync and triggering both send 1. Triggering differs only in the TriggerMode word.
    const int rc = cam_.api().setSync(cam_.handle(), choice == SyncChoice::FreeRunning ? 0u : 1u);
    if (rc < 0) report(rc);
}

// Text in milliseconds goes to the library in seconds, so "10" is sent as 0.01. Only unparsable
// text returns no timing.
std::optional<Timing> ParameterRules::setExposure(const std::string &text) {
    const auto ms = parseSliderValue(text);
    if (!ms) {
        prompt_.message("You didn't enter a float value", "Value error", Icon::Error);
        return std::nullopt;
    }
    const int rc = cam_.api().setExposureTime(cam_.handle(), *ms / 1000.0f);
    // Result 3 is only logged and is not a failure.
    if (rc == 3) logStatus("Switching readout mode");
    if (rc < 0) report(rc);
    // Result 1 (frame time raised) and every other case: the camera's values
    // are read back and shown.
    return timing();
}

// The steps run in this order: frame time, then the CFR switch, then skim off when CFR is turned
// off while skim is on. clearSkim tells the caller to uncheck skim.
std::optional<ParameterRules::CfrView> ParameterRules::setFrameTime(const std::string &text, bool cfr, bool skim) {
    const auto ms = parseSliderValue(text);
    if (!ms) {
        prompt_.message("You didn't enter a float value", "Value error", Icon::Error);
        return std::nullopt;
    }
    const CamctlApi &api = cam_.api();
    CfrView view;
    // Where the frame simply follows the exposure there is nothing to set;
    // the camera's timing is shown as it is.
    if (!cam_.serves(Feature::FrameTime)) {
        view.timing = timing();
        return view;
    }
    const int rc = api.setFrameTime(cam_.handle(), *ms / 1000.0f);
    if (rc < 0) report(rc);
    if (cam_.serves(Feature::ConstantFrameRate))
        if (const int c = api.setCFR(cam_.handle(), cfr ? 1u : 0u); c < 0) report(c);
    if (!cfr && skim && cam_.serves(Feature::Skim)) {
        logWarning("CFR off conflicts with Skimming. Turning Skim off.");
        if (const int c = api.setSkim(cam_.handle(), 0); c < 0) report(c);
        view.clearSkim = true;
    }
    // The exposure field shows what the camera holds after the frame time
    // was set (it shortens the exposure when the frame cannot hold it).
    view.timing = timing();
    return view;
}

ParameterRules::LinePauseView ParameterRules::setLinePause(int value) {
    // The property keeps only the low byte of what it is given (300 would
    // become 44); a pause beyond the register's range stops at 255 instead.
    const int rc = cam_.setIntProperty("LinePause", std::clamp(value, 0, 255));
    if (rc < 0) report(rc);
    if (rc == 3) logWarning("Frametime adjusted due to increased LinePause");
    LinePauseView view;
    // When the property cannot be read back, the value asked for is shown, unclamped.
    view.linePause = intIfPresent("LinePause").value_or(value);
    view.timing = timing();
    return view;
}

// The CFR rule is checked before the family, so its message appears even where skim is not served.
// Returns the state the checkbox should show: the camera's own skim state after a failure, and
// false for a family without skim.
bool ParameterRules::setSkim(bool checked, bool constantFrameRate) {
    if (checked && !constantFrameRate) {
        prompt_.message("Skimming needs Constant FrameRate enabled\nin the Exposure/Trigger menu", "Value error",
                        Icon::Error);
        return false;
    }
    if (!cam_.serves(Feature::Skim)) return false;
    const int rc = cam_.api().setSkim(cam_.handle(), checked ? 1 : 0);
    if (rc < 0) {
        report(rc);
        return cam_.readCharacteristic(static_cast<int>(Characteristic::Skim)) > 0;
    }
    // A positive result is only a warning, and the requested state still stands.
    if (rc > 0)
        logWarning("High skimming values may yield a bad image quality.\n"
                   "Either increase FrameTime or lower the Skim value.");
    return checked;
}

// The "Skimming" slider runs over the 16-bit DAC word (0..65535). The camera
// keeps the top ten bits: the word is cut to them, stored in the skim voltage
// register ("IVoltageSkim", so it is read back at the next opening and saved
// with the settings) and latched into the skim DAC at once.
int ParameterRules::writeSkimVoltage(float sliderValue) {
    // A family without skim gets 0, and nothing is written.
    if (!cam_.serves(Feature::Skim)) return 0;
    // NaN and infinities become 0 before the clamp. Example: 0xFFC0 cuts 1000 to 960 and 65535 to
    // 65472.
    const float held = clampSliderValue(std::isfinite(sliderValue) ? sliderValue : 0.0f, 0.0f, 65535.0f);
    const int word = static_cast<int>(held) & 0xFFC0;
    int rc = cam_.setIntProperty("IVoltageSkim", word);
    if (rc < 0) report(rc);
    // The DAC is written even when the register write failed. The register's read-back is
    // returned, or the word when it cannot be read.
    rc = cam_.api().setDAC(cam_.handle(), kSkimDacChannel, static_cast<unsigned>(word));
    if (rc < 0) report(rc);
    return intIfPresent("IVoltageSkim").value_or(word);
}

int ParameterRules::setSkimVoltage(float sliderValue) { return writeSkimVoltage(sliderValue); }

void ParameterRules::setHighGain(bool on) {
    if (!cam_.serves(Feature::HighGain)) return;
    const int rc = cam_.api().setGain(cam_.handle(), on ? 1u : 0u);
    if (rc < 0) report(rc);
}

void ParameterRules::setBitMode(int mode) {
    logVerbose("Event set bitmode");
    // Sent for every family, with the mode number as given and not checked against the offered
    // modes.
    const int rc = cam_.api().setBitMode(cam_.handle(), static_cast<unsigned>(mode));
    if (rc < 0) report(rc);
}

void ParameterRules::setLutSlot(int slot) {
    const int rc = cam_.setIntProperty("ActiveLUT", slot);
    if (rc < 0) report(rc);
}

Timing ParameterRules::setFastMode(bool on) {
    const int rc = cam_.setIntProperty("FastMode", on ? 1 : 0);
    if (rc < 0) report(rc);
    // Timing is read again so the dialog shows what the camera holds after the switch.
    return timing();
}

void ParameterRules::setColourGain(const std::string &name, int value) {
    const int rc = cam_.setIntProperty(name.c_str(), value);
    if (rc < 0) report(rc);
}

void ParameterRules::setLineHopping(int n) {
    const int rc = cam_.setIntProperty("LineHopping", n);
    if (rc < 0) report(rc);
}

void ParameterRules::setMasksOn(bool on) {
    // This is the same switch that effectiveLineCount turns off, and back on, while it reads the
    // masks.
    const int rc = cam_.setIntProperty("MROI", on ? 1 : 0);
    if (rc < 0) report(rc);
}

}  // namespace kvremote
