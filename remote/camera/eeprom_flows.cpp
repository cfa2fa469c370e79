#include "eeprom_flows.h"

#include "camera_commands.h"
#include "eeprom_transfer.h"
#include "hex_file.h"
#include "log.h"

#include <cstdio>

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
    auto ranges = kvhex::dumpRanges(size, firmware, settingsOnly);
    dumpToFile(cam, ranges, prompt, shell);
}

int recoveryCommand(KVCam &cam, bool expert, Prompt &prompt, Shell &shell) {
    std::string path = prompt.openFileName("Select EEPROM file", kvhex::kHexWildcard);
    if (path.empty()) return 0;
    kvhex::HexImage image;
    int rc = kvhex::loadHexFile(path, image, [](const std::string &text) { logError(text); });
    // A LUT file carries curve values under "Type" instead of "EEPROMSize":
    // programmed from address 0 it would overwrite the settings, expert or not.
    if (rc != 0 || image.lut || (!expert && !kvhex::verify(image))) {
        prompt.message(kLoadFailed, "Error", Icon::Error);
        return 0;
    }
    // A camera with a sound header knows who it is: outside expert mode it only
    // takes its own file, so that one camera's header and calibration are never
    // copied into another. A camera opened with a header problem cannot say,
    // which is exactly when recovery is needed.
    if (!expert && cam.hasFlag(kCamConfigurable)) {
        auto serial = cam.intProperty("Serial");
        auto type = cam.intProperty("TypeCode");
        if (serial && type &&
            (static_cast<uint32_t>(*serial) != image.serial || static_cast<uint32_t>(*type) != image.typeCode)) {
            char text[256];
            std::snprintf(text, sizeof text,
                          "This hex file belongs to camera %04u %08u,\nnot to the open camera %04u %08u.\n"
                          "Please select the file of this camera.",
                          static_cast<unsigned>(image.typeCode), static_cast<unsigned>(image.serial),
                          static_cast<unsigned>(*type), static_cast<unsigned>(*serial));
            prompt.message(text, "Error", Icon::Error);
            return 0;
        }
    }
    if (!prompt.askYesNo(kConfirmProgram, "Confirmation", Icon::Question)) return 0;

    CamEeprom port(cam);
    shell.beginProgress("Please be patient", "Programming Eeprom", true, false);
    int result = kvhex::programImage(image, port, [&](int pct) { return shell.updateProgress(pct); });
    if (result < 0) {
        logError("EEPROM Download cancelled!");
        logError(cam.errorText(result));
    }
    resetRoutine(cam, shell);
    shell.endProgress();
    return result;
}

}  // namespace kvremote
