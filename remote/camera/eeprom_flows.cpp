#include "eeprom_flows.h"

#include "camera_commands.h"
#include "eeprom_transfer.h"
#include "hex_file.h"
#include "image_structure.h"
#include "log.h"
#include "model_table.h"

#include <cstdio>
#include <optional>

namespace kvremote {

namespace {

constexpr const char *kSizeError = "EEPROM Size error\nProbably your EEPROM is corrupted at $00\n";
constexpr const char *kWriteFailed =
    "Failed to write Hex file\nPlease check whether drive is full,\nor an existing file is write protected";
constexpr const char *kLoadFailed =
    "Hex file load failed, checksum could be wrong,\nEEPROMSize tag or Serial missing. Please check file.";
constexpr const char *kConfirmProgram =
    "Are you sure you want to program the EEPROM?\nThis can take quite some time and you cannot\n"
    "interrupt the process.";

// EEPROM access through the camera's library table.
class CamEeprom final : public kvhex::EepromPort {
public:
    explicit CamEeprom(KVCam &cam) : cam_(cam) {}
    int readByte(unsigned a) override { return cam_.api().readEeprom(cam_.handle(), a); }
    int writeByte(unsigned a, uint8_t v) override { return cam_.api().writeEeprom(cam_.handle(), a, v); }
    int writeEnable(bool on) override { return cam_.api().eepromWriteEnable(cam_.handle(), on ? 1 : 0); }

private:
    KVCam &cam_;
};

}  // namespace

int dumpToFile(KVCam &cam, std::span<const kvhex::AddressRange> ranges, Prompt &prompt, Shell &shell) {
    int size = cam.eepromSize();
    if (size <= 0) {
        prompt.message(kSizeError, "Error", Icon::Error);
        return size < 0 ? size : KV_ERR_EEPROM_SIZE;
    }
    kvhex::HexImage image;
    image.resize(static_cast<uint32_t>(size));
    image.serial = static_cast<uint32_t>(cam.intProperty("Serial").value_or(0));
    image.typeCode = static_cast<uint16_t>(cam.intProperty("TypeCode").value_or(0));

    std::string path = prompt.saveFileName("Select File for dump",
                                           kvhex::defaultFileName(image.typeCode, image.serial),
                                           kvhex::kHexWildcard);
    if (path.empty()) return 0;

    kvhex::markRanges(image, ranges);
    CamEeprom port(cam);
    shell.beginProgress("Please be patient", "Reading Eeprom", false, true);
    int count = kvhex::readImage(image, port, [&](int pct) { return shell.updateProgress(pct); });
    shell.endProgress();
    if (count < 0) {
        // Nothing is written from a partial read.
        if (count == -1)
            logError("EEPROM dump cancelled!");
        else
            reportError(count, shell, cam.api());
        return count;
    }
    char line[80];
    std::snprintf(line, sizeof line, "Read %d bytes from EEPROM", count);
    logStatus(line);

    kvhex::updateChecksum(image);
    if (!kvhex::writeHexFile(path, image)) {
        prompt.message(kWriteFailed, "Cannot overwrite existing file", Icon::Error);
        return -1;
    }
    return 0;
}

void dumpCommand(KVCam &cam, bool settingsOnly, Prompt &prompt, Shell &shell) {
    int size = cam.eepromSize();
    if (size <= 0) {
        reportError(size < 0 ? size : KV_ERR_EEPROM_SIZE, shell, cam.api());
        return;
    }
    int firmware = cam.intProperty("FirmwareVersion").value_or(0);
    // The 640 family keeps its settings in words of its own layout.
    auto ranges = cam.family() == kvfamily::Family::F640 ? kvhex::dumpRanges640(size, settingsOnly)
                                                         : kvhex::dumpRanges(size, firmware, settingsOnly);
    dumpToFile(cam, ranges, prompt, shell);
}

namespace {

// Refuses an image whose size code or header would leave the camera unable
// to open or to say what it is; in expert mode a second question naming the
// problems may let it through. True when programming may go on.
bool acceptStructure(KVCam &cam, const kvhex::HexImage &image, bool expert, Prompt &prompt) {
    CamEeprom port(cam);
    auto problems = kvhex::structureProblems(image, kvhex::cameraEepromBytes(port));
    if (problems.empty()) return true;
    std::string text = kvhex::structureMessage(problems);
    for (const auto &p : problems) logError(p);
    if (!expert) {
        prompt.message(text + "\nNothing was written.", "Error", Icon::Error);
        return false;
    }
    return prompt.askYesNo(text + "\n\nThe camera may not open again afterwards.\nProgram it anyway?", "Warning",
                           Icon::Warning);
}

// Compares the file's serial and type code with the camera's whenever the
// camera can tell them, so that one camera's identity and calibration are not
// copied into another. Outside expert mode a mismatch is refused; in expert
// mode a second question names it. Where the camera cannot tell, `unknown`
// receives a line naming the file's camera for the confirmation.
bool acceptIdentity(KVCam &cam, const kvhex::HexImage &image, bool expert, Prompt &prompt, std::string &unknown) {
    std::optional<int> serial, type;
    if (!cam.hasFlag(kCamRaw)) {
        serial = cam.intProperty("Serial");
        type = cam.intProperty("TypeCode");
    }
    if (!serial || !type) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "\n\nThe camera cannot tell its serial and type code. This file belongs to\n"
                      "a %s, type code %04u, serial %08u.",
                      kvmodels::lookupModel(image.typeCode).name, static_cast<unsigned>(image.typeCode),
                      static_cast<unsigned>(image.serial));
        unknown = text;
        return true;
    }
    if (static_cast<uint32_t>(*serial) == image.serial && static_cast<uint32_t>(*type) == image.typeCode)
        return true;
    char text[256];
    std::snprintf(text, sizeof text, "This hex file belongs to camera %04u %08u,\nnot to the open camera %04u %08u.",
                  static_cast<unsigned>(image.typeCode), static_cast<unsigned>(image.serial),
                  static_cast<unsigned>(*type), static_cast<unsigned>(*serial));
    if (!expert) {
        prompt.message(std::string(text) + "\nPlease select the file of this camera.", "Error", Icon::Error);
        return false;
    }
    return prompt.askYesNo(std::string(text) + "\nIts serial, type code and calibration would replace the "
                                               "camera's own.\nProgram it anyway?",
                           "Warning", Icon::Warning);
}

// A programming that stopped half-way: the EEPROM holds part of the new image.
// The camera is neither reset nor reopened, so the same handle can program the
// file again at once.
void reportFailedProgramming(KVCam &cam, int result, int written, Prompt &prompt, Shell &shell) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "Programming the EEPROM failed after %d bytes were written:\n%s\n\n"
                  "The EEPROM now holds part of the file. Program the file again\n"
                  "before you switch the camera off or reset it.",
                  written, cam.errorText(result).c_str());
    char line[80];
    std::snprintf(line, sizeof line, "EEPROM programming failed after %d bytes!", written);
    logError(line);
    logError(cam.errorText(result));
    shell.setStatus(kStatusError);
    prompt.message(text, "Error", Icon::Error);
}

}  // namespace

int recoveryCommand(KVCam &cam, bool expert, Prompt &prompt, Shell &shell) {
    std::string path = prompt.openFileName("Select EEPROM file", kvhex::kHexWildcard);
    if (path.empty()) return 0;
    // Every way out before programming leaves the EEPROM as it was; the log
    // says which.
    auto refused = [&](const std::string &why) {
        logWarning("EEPROM recovery from " + path + " refused: " + why + " Nothing was written.");
        return 0;
    };
    kvhex::HexImage image;
    int rc = kvhex::loadHexFile(path, image, [](const std::string &text) { logError(text); });
    // A LUT file carries curve values under "Type" instead of "EEPROMSize":
    // programmed from address 0 it would overwrite the settings, expert or not.
    if (rc != 0 || image.lut || (!expert && !kvhex::verify(image))) {
        prompt.message(kLoadFailed, "Error", Icon::Error);
        return refused(image.lut && rc == 0 ? "it is a LUT file, not an EEPROM image."
                                            : "the file is not a valid EEPROM hex file.");
    }
    if (!acceptStructure(cam, image, expert, prompt)) return refused("the image would leave the camera unusable.");
    std::string unknown;
    if (!acceptIdentity(cam, image, expert, prompt, unknown))
        return refused("the file belongs to another camera.");
    if (!prompt.askYesNo(kConfirmProgram + unknown, "Confirmation", Icon::Question))
        return refused("not confirmed.");

    CamEeprom port(cam);
    shell.beginProgress("Please be patient", "Programming Eeprom", true, false);
    int written = 0;
    int result = kvhex::programImage(image, port, [&](int pct) { return shell.updateProgress(pct); }, &written);
    if (result < 0) {
        shell.endProgress();
        reportFailedProgramming(cam, result, written, prompt, shell);
        return result;
    }
    resetRoutine(cam, shell);
    shell.endProgress();
    char line[80];
    std::snprintf(line, sizeof line, "Wrote %d bytes to EEPROM", written);
    logVerbose(line);
    // The camera's header, flags and caches follow the new EEPROM.
    int code = cam.reopen();
    if (code >= 0) {
        logStatus("EEPROM programmed from " + path + "; the camera was reset and opened again.");
        shell.setStatus(kStatusOk);
    }
    if (code < 0) {
        logError("The camera does not open with its new EEPROM: " + cam.errorText(code));
        logError(cam.hasFlag(kCamRaw) && cam.handle() != nullptr
                     ? "It stays open on its port for EEPROM programming only."
                     : "Its port could not be opened again.");
        shell.setStatus(kStatusError);
    } else if (code != 0) {
        logWarning("The camera opened with a problem: " + cam.errorText(code));
    }
    return result;
}

}  // namespace kvremote
