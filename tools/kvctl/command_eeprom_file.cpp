// kvctl eeprom dump / eeprom program: the EEPROM to and from a hex file, in
// the same format the desktop program writes and reads.
#include "camctl.h"
#include "command.h"
#include "eeprom_transfer.h"
#include "hex_file.h"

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

int eepromProgram(Session &session, Args args) {
    std::string path;
    bool force = false;
    for (const auto &a : args) {
        if (a == "--force")
            force = true;
        else if (path.empty() && !a.empty() && a[0] != '-')
            path = a;
        else
            return usageError("eeprom program needs FILE [--force], got \"" + a + "\"");
    }
    if (path.empty()) return usageError("eeprom program needs FILE [--force]");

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

    // What does not match the camera. A camera whose header is damaged may not
    // report its own serial: that is what --force is for.
    std::vector<std::string> mismatches;
    if (!kvhex::verify(image)) mismatches.push_back("the checksum does not match the file's data and serial");
    auto serial = intProperty(session.camera, "Serial");
    auto type = intProperty(session.camera, "TypeCode");
    if (!serial || static_cast<uint32_t>(*serial) != image.serial)
        mismatches.push_back("the file is for serial " + std::to_string(image.serial) + ", the camera reports " +
                             (serial ? std::to_string(*serial) : std::string("none")));
    if (!type || static_cast<uint32_t>(*type) != image.typeCode)
        mismatches.push_back("the file is for type code " + std::to_string(image.typeCode) +
                             ", the camera reports " + (type ? std::to_string(*type) : std::string("none")));
    int size = eepromSize(session.camera);
    if (size != static_cast<int>(image.size))
        mismatches.push_back("the file holds " + std::to_string(image.size) + " bytes, the camera's EEPROM " +
                             (size > 0 ? std::to_string(size) : std::string("size is unreadable")));
    for (const auto &m : mismatches) std::fprintf(stderr, "kvctl: %s: %s\n", force ? "warning" : "refused", m.c_str());
    if (!mismatches.empty() && !force) {
        std::fprintf(stderr, "kvctl: nothing written; add --force to program anyway\n");
        return kExitFailed;
    }

    kvhex::CamctlEeprom port(session.camera);
    int written = kvhex::programImage(image, port, percentOn("programming EEPROM"));
    endProgress();
    // The camera takes its new contents on reset, also after a partial write.
    kvResetCamera(session.camera);
    if (written < 0) return reportError("eeprom program", written);
    std::printf("programmed %s into the EEPROM (%d addresses)\n", path.c_str(), written);
    return kExitOk;
}

const Command commands[] = {
    {"eeprom dump", "FILE [--settings]", "save the EEPROM (or its settings) to a hex file", true, eepromDump},
    {"eeprom program", "FILE [--force]", "program the EEPROM from a hex file of this camera", true, eepromProgram},
};

}  // namespace

std::span<const Command> eepromFileCommands() { return commands; }

}  // namespace kvctl
