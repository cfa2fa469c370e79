// kvctl ports [--probe]: the serial ports the library offers; with --probe the
// camera family and model found on each.
#include "camctl.h"
#include "command.h"
#include "family_open.h"
#include "family_probe.h"
#include "model_table.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kvctl {
namespace {

// "1024 family, QS-D1024-80-CL-8, serial 1234", or why nothing was found.
std::string describeCamera(const std::string &port) {
    // Probing comes first. On any outcome but Found, the probe's own message is the whole
    // description.
    kvfamily::ProbeResult probe = kvfamily::probeFamily(port);
    if (probe.outcome != kvfamily::ProbeOutcome::Found) return probe.message;
    std::string text = std::string(kvfamily::familyName(probe.family)) + " family";
    // The camera is opened with the library of the family the probe found.
    kvfamily::FamilyOpen opened = kvfamily::openCamera(port, probe.family);
    if (opened.code < 0) {
        // The open's own message is preferred. Without one, the text comes from the family
        // library's error string for the code.
        const char *why = opened.message.empty() ? opened.library->api.getErrorString(opened.code)
                                                 : opened.message.c_str();
        return text + ", cannot open: " + why;
    }
    // The calls below go straight to the opened family's table, not through the kv* wrappers, so
    // they reach the library that opened this handle.
    const kvremote::CamctlApi &api = opened.library->api;
    CameraValue v{};
    if (api.getProperty(opened.handle, "TypeCode", &v) == 0)
        text += std::string(", ") + kvmodels::lookupModel(static_cast<uint32_t>(v.value.u)).name;
    else
        text += ", unknown model (the EEPROM header does not open)";
    // The value is cleared so that a failed Serial read cannot show leftover TypeCode bits.
    v = CameraValue{};
    if (api.getProperty(opened.handle, "Serial", &v) == 0) text += ", serial " + std::to_string(v.value.u);
    // The handle lives only within this call. The early return above happens before any handle
    // exists.
    api.closeCamera(opened.handle);
    return text;
}

int listPorts(Session &session, Args args) {
    bool probe = false;
    for (const std::string &a : args) {
        // Any word other than --probe is a usage error; repeating --probe is accepted.
        if (a != "--probe") return usageError("ports takes only --probe");
        probe = true;
    }
    std::vector<std::string> ports;
    // The list is a null-terminated array of C strings, and a null list counts as empty. The names
    // are copied before any probing starts.
    char **list = kvPortList();
    for (char **p = list; p != nullptr && *p != nullptr; ++p) ports.emplace_back(*p);
    for (const std::string &port : ports) {
        if (probe)
            std::printf("%s: %s\n", port.c_str(), describeCamera(port).c_str());
        else
            std::printf("%s\n", port.c_str());
        // Each line is flushed at once, so a slow probe of the next port does not hold back the
        // lines already printed.
        std::fflush(stdout);
    }
    // A simulated session's port is listed after the real ones and marked "(simulated)". With
    // --probe it is probed like a real port.
    if (session.simulated) {
        if (probe)
            std::printf("%s (simulated): %s\n", session.port.c_str(), describeCamera(session.port).c_str());
        else
            std::printf("%s (simulated)\n", session.port.c_str());
    }
    return kExitOk;
}

const Command commands[] = {
    {"ports", "[--probe]", "list the serial ports; --probe: the camera family and model on each", false, listPorts},
};

}  // namespace

std::span<const Command> portCommands() { return commands; }

}  // namespace kvctl
