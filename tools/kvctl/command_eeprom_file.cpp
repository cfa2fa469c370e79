// kvctl eeprom dump / eeprom program: the EEPROM to and from a hex file, in
// the same format the desktop program writes and reads.
#include "camctl.h"
#include "command.h"
#include "eeprom_transfer.h"
#include "hex_file.h"
#include "image_structure.h"
#include "model_table.h"
#include "output_file.h"
#include "progress.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>

namespace kvctl {
namespace {

std::optional<long> intProperty(void *camera, const char *name) {
    CameraValue v{};
    if (kvGetProperty(camera, name, &v) < 0) return std::nullopt;
    if (v.type == CV_FLOAT) return static_cast<long>(v.value.f);
    if (v.type == CV_STRING || v.type == CV_ARRAY) return std::nullopt;
    return v.type == CV_UINT32 ? static_cast<long>(v.value.u) : static_cast<long>(v.value.i);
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

    auto out = OutputFile::open(path);
    if (!out) return kExitFailed;
    int size = eepromSize(session.camera);
    if (size < 0) return reportError("EEPROM size (byte 0)", size);
    kvhex::HexImage image;
    image.resize(static_cast<uint32_t>(size));
    image.serial = static_cast<uint32_t>(intProperty(session.camera, "Serial").value_or(0));
    image.typeCode = static_cast<uint16_t>(intProperty(session.camera, "TypeCode").value_or(0));
    int firmware = static_cast<int>(intProperty(session.camera, "FirmwareVersion").value_or(0));
    // The 640 family keeps its settings in words of its own layout.
    auto ranges = session.family640 ? kvhex::dumpRanges640(size, settings)
                                    : kvhex::dumpRanges(size, firmware, settings);
    kvhex::markRanges(image, ranges);

    kvhex::CamctlEeprom port(session.camera);
    int count;
    {
        ProgressScope progress(session.camera, "reading EEPROM", 99);
        count = kvhex::readImage(image, port, [&](int pct) { return progress.report(pct); });
        if (count >= 0) progress.finish();
    }
    if (count == -1) count = KV_ERR_CANCELLED;  // the reader's code for a stop asked for
    if (count < 0) {
        int status = reportError("eeprom dump", count);
        std::fprintf(stderr, "kvctl: nothing written to %s\n", path.c_str());
        return status;
    }
    kvhex::updateChecksum(image);
    std::ostringstream text;
    kvhex::writeHex(text, image, kvhex::localDateText());
    if (int s = out->write(text.str()); s != kExitOk) return s;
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

// What a programming that stopped half-way left in the EEPROM, and the
// command that completes it. Programming runs upwards, so the file's bytes
// below the first address still to be written are in place and the rest of
// the EEPROM holds its old contents.
void reportPartialProgram(const Session &session, Args args, const kvhex::HexImage &image, const std::string &path,
                          int written, int toWrite, bool cancelled) {
    auto pending = std::find_if(image.flags.begin(), image.flags.end(),
                                [](uint8_t f) { return (f & kvhex::kToWrite) != 0; });
    unsigned stop = static_cast<unsigned>(pending - image.flags.begin());
    char where[96];
    if (written == 0)
        std::snprintf(where, sizeof where, "nothing of it was written");
    else
        std::snprintf(where, sizeof where, "addresses 0x000 to 0x%03X hold its bytes, from 0x%03X on the old contents",
                      stop - 1, stop);
    std::fprintf(stderr,
                 "kvctl: %s: the EEPROM holds %d of the %d bytes of %s (%s); write access is off and the camera was "
                 "not reset, so it runs on as before until it is switched off\n",
                 cancelled ? "stopped at the second Ctrl-C" : "programming stopped", written, toWrite, path.c_str(),
                 where);
    std::string command = "kvctl -p " + session.port + " eeprom program";
    for (const std::string &a : args) command += " " + a;
    std::fprintf(stderr, "kvctl: to recover, program the file again before switching the camera off: %s%s\n",
                 command.c_str(), session.raw ? "" : " (add --raw should the camera no longer open)");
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

    const int toWrite = static_cast<int>(std::count_if(image.flags.begin(), image.flags.end(),
                                                       [](uint8_t f) { return (f & kvhex::kToWrite) != 0; }));
    int written = 0;
    int result = 0;
    {
        // A half-programmed EEPROM may leave the camera unable to open: the
        // first Ctrl-C only says how much is left. A second one stops between
        // two bytes, so that write access is switched off as after a failure.
        ProgressScope progress(session.camera, "programming EEPROM", 99, Interrupt::FinishUnlessInsisted);
        progress.setNotice([&] {
            return "programming cannot be interrupted; " + std::to_string(toWrite - written) + " of " +
                   std::to_string(toWrite) + " bytes left";
        });
        result = kvhex::programImage(image, port, [&](int pct) { return progress.report(pct); }, &written);
        if (result >= 0) progress.finish();
    }
    if (result < 0) {
        // A reset now would load a half-written EEPROM: leave the camera as it
        // is, so that the same command can finish the job.
        reportError("eeprom program", result);
        reportPartialProgram(session, args, image, path, written, toWrite, result == KV_ERR_CANCELLED);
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
