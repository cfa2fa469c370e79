// kvctl eeprom dump / eeprom program: the EEPROM to and from a hex file, in
// the same format the desktop program writes and reads.
#include "camctl.h"
#include "command.h"
#include "eeprom_transfer.h"
#include "hex_file.h"
#include "image_structure.h"
#include "model_table.h"
#include "progress.h"

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace kvctl {
namespace {

std::optional<long> intProperty(void *camera, const char *name) {
    CameraValue v{};
    if (kvGetProperty(camera, name, &v) < 0) return std::nullopt;
    if (v.type == CV_FLOAT) return static_cast<long>(v.value.f);
    if (v.type == CV_STRING || v.type == CV_ARRAY) return std::nullopt;
    return v.type == CV_UINT32 ? static_cast<long>(v.value.u) : static_cast<long>(v.value.i);
}

// Progress as a percentage on stderr, redrawn in place on a terminal.
kvhex::Progress percentOn(const char *label) {
    bool tty = isatty(STDERR_FILENO) != 0;
    return [label, tty, last = -1](int pct) mutable {
        if (tty && pct != last) std::fprintf(stderr, "\r%s %3d%%", label, pct);
        last = pct;
        return 0;
    };
}

void endProgress() {
    if (isatty(STDERR_FILENO)) std::fprintf(stderr, "\r\033[K");
}

int eepromSize(void *camera) {
    int code = kvReadEeprom(camera, 0);
    return code < 0 ? code : kvhex::eepromSizeFromCode(code);
}


int eepromDump(Session &session, Args args) {
    std::string path;
    bool settings = false;
    for (const auto &a : args) {
        if (a == "--settings")
            settings = true;
        else if (path.empty() && !a.empty() && a[0] != '-')
            path = a;
        else
            return usageError("eeprom dump needs FILE [--settings], got \"" + a + "\"");
    }
    if (path.empty()) return usageError("eeprom dump needs FILE [--settings]");

    int size = eepromSize(session.camera);
    if (size < 0) return reportError("EEPROM size (byte 0)", size);
    kvhex::HexImage image;
    image.resize(static_cast<uint32_t>(size));
    image.serial = static_cast<uint32_t>(intProperty(session.camera, "Serial").value_or(0));
    image.typeCode = static_cast<uint16_t>(intProperty(session.camera, "TypeCode").value_or(0));
    int firmware = static_cast<int>(intProperty(session.camera, "FirmwareVersion").value_or(0));
    auto ranges = kvhex::dumpRanges(size, firmware, settings);
    kvhex::markRanges(image, ranges);

    kvhex::CamctlEeprom port(session.camera);
    int count = kvhex::readImage(image, port, percentOn("reading EEPROM"));
    endProgress();
    if (count < 0) return reportError("eeprom dump", count);
    kvhex::updateChecksum(image);
    if (!kvhex::writeHexFile(path, image)) {
        std::fprintf(stderr, "kvctl: cannot write %s\n", path.c_str());
        return kExitFailed;
    }
    std::printf("read %d bytes from EEPROM into %s\n", count, path.c_str());
    return kExitOk;
}

// Notes what does not match the camera; a camera opened raw, or one whose
// header is damaged, cannot tell its serial and type code.
void compareIdentity(Session &session, const kvhex::HexImage &image, std::vector<std::string> &mismatches) {
    std::optional<long> serial, type;
    if (!session.raw) {
        serial = intProperty(session.camera, "Serial");
        type = intProperty(session.camera, "TypeCode");
    }
    if (!serial || !type) {
        std::fprintf(stderr, "kvctl: the camera cannot tell its serial and type code; the file belongs to a %s, "
                             "type code %04u, serial %08u\n",
                     kvmodels::lookupModel(image.typeCode).name, static_cast<unsigned>(image.typeCode),
                     static_cast<unsigned>(image.serial));
        // Opened raw, the operator has said the camera's identity is gone.
        if (session.raw) return;
    }
    if (!serial || static_cast<uint32_t>(*serial) != image.serial)
        mismatches.push_back("the file is for serial " + std::to_string(image.serial) + ", the camera reports " +
                             (serial ? std::to_string(*serial) : std::string("none")));
    if (!type || static_cast<uint32_t>(*type) != image.typeCode)
        mismatches.push_back("the file is for type code " + std::to_string(image.typeCode) +
                             ", the camera reports " + (type ? std::to_string(*type) : std::string("none")));
}

int eepromProgram(Session &session, Args args) {
    std::string path;
    bool force = false, badStructure = false;
    const char *usage = "eeprom program needs FILE [--force] [--raw] [--allow-bad-structure]";
    for (const auto &a : args) {
        if (a == "--force")
            force = true;
        else if (a == "--allow-bad-structure")
            badStructure = true;
        else if (a == "--raw")
            continue;  // the camera was opened on the port alone
        else if (path.empty() && !a.empty() && a[0] != '-')
            path = a;
        else
            return usageError(std::string(usage) + ", got \"" + a + "\"");
    }
    if (path.empty()) return usageError(usage);

    kvhex::HexImage image;
    int rc = kvhex::loadHexFile(path, image, [](const std::string &e) { std::fprintf(stderr, "kvctl: %s\n", e.c_str()); });
    if (rc == kvhex::kErrOpen) {
        std::fprintf(stderr, "kvctl: cannot read %s\n", path.c_str());
        return kExitFailed;
    }
    if (rc != 0) {
        std::fprintf(stderr, "kvctl: %s is not a usable hex file (code %d)\n", path.c_str(), rc);
        return kExitFailed;
    }
    // A LUT file holds curve values from address 0 up: programmed into the
    // EEPROM it would overwrite settings and header. --force does not cover it.
    if (image.lut) {
        std::fprintf(stderr, "kvctl: %s is a LUT file, not an EEPROM dump; nothing written\n", path.c_str());
        return kExitFailed;
    }

    // A size code or header that would leave the camera unable to open (or to
    // say what it is) needs its own option: --force is about whose file it is.
    kvhex::CamctlEeprom port(session.camera);
    int cameraBytes = kvhex::cameraEepromBytes(port);
    auto problems = kvhex::structureProblems(image, cameraBytes);
    for (const auto &p : problems)
        std::fprintf(stderr, "kvctl: %s: %s\n", badStructure ? "warning" : "refused", p.c_str());
    if (!problems.empty() && !badStructure) {
        std::fprintf(stderr, "kvctl: nothing written; the camera might not open again with this file "
                             "(--allow-bad-structure programs it anyway)\n");
        return kExitFailed;
    }

    // What does not match the camera: that is what --force is for.
    std::vector<std::string> mismatches;
    if (!kvhex::verify(image)) mismatches.push_back("the checksum does not match the file's data and serial");
    compareIdentity(session, image, mismatches);
    if (cameraBytes > 0 && cameraBytes != static_cast<int>(image.size))
        mismatches.push_back("the file holds " + std::to_string(image.size) + " bytes, the camera's EEPROM " +
                             std::to_string(cameraBytes));
    for (const auto &m : mismatches) std::fprintf(stderr, "kvctl: %s: %s\n", force ? "warning" : "refused", m.c_str());
    if (!mismatches.empty() && !force) {
        std::fprintf(stderr, "kvctl: nothing written; add --force to program anyway\n");
        return kExitFailed;
    }

    int written = 0;
    int result = 0;
    {
        // Ctrl-C stops between two bytes, so that write access is switched off
        // as after a failure rather than left on by a kvctl killed mid-byte.
        ProgressScope progress(session.camera, "programming EEPROM", 99);
        result = kvhex::programImage(image, port, [&](int pct) { return progress.report(pct); }, &written);
        if (result >= 0) progress.finish();
    }
    if (result < 0) {
        // A reset now would load a half-written EEPROM: leave the camera as it
        // is, so that the same command can finish the job.
        reportError("eeprom program", result);
        std::fprintf(stderr,
                     "kvctl: the EEPROM holds only %d bytes of %s; program the file again before you switch the "
                     "camera off\n",
                     written, path.c_str());
        return result == KV_ERR_CANCELLED ? kExitCancelled : kExitFailed;
    }
    // The camera takes its new contents on reset.
    int reset = kvResetCamera(session.camera);
    std::printf("programmed %s into the EEPROM (%d bytes written)\n", path.c_str(), written);
    if (reset < 0) return reportError("reset after programming", reset);
    return kExitOk;
}

const Command commands[] = {
    {"eeprom dump", "FILE [--settings]", "save the EEPROM (or its settings) to a hex file", true, eepromDump},
    {"eeprom program", "FILE [--force] [--raw] [--allow-bad-structure]",
     "program the EEPROM from a hex file of this camera", true, eepromProgram, false, true},
};

}  // namespace

std::span<const Command> eepromFileCommands() { return commands; }

}  // namespace kvctl
