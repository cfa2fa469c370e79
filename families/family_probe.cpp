#include "family_probe.h"

#include "comio.h"
#include "port_check.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kvfamily {

namespace {

constexpr int kFirstByteMs = 200;  // a camera answers within the register protocol's limit
constexpr int kQuietMs = 50;       // the prompt follows the line end without a pause

// Closes the port on every way out.
struct PortGuard {
    int handle;
    ~PortGuard() {
        if (handle >= 0) CloseCom(handle);
    }
};

std::string hexBytes(const std::string &bytes) {
    std::string out;
    char buf[8];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%s%02X", out.empty() ? "" : " ", c);
        out += buf;
    }
    return out;
}

}  // namespace

int scaledWait(int ms) {
    const char *env = std::getenv("CAMCTL_TIMEOUT_SCALE");
    if (env == nullptr) return ms;
    char *end = nullptr;
    double scale = std::strtod(env, &end);
    if (end == env || *end != '\0' || !(scale > 1.0)) return ms;
    if (scale > 1000.0) scale = 1000.0;
    return static_cast<int>(std::ceil(ms * scale));
}

std::optional<Family> familyOfReply(const std::string &reply) {
    if (reply.find("=>") != std::string::npos) return Family::F640;
    if (reply.size() == 1) return Family::F1024;
    return std::nullopt;
}

ProbeResult probeFamily(const std::string &port) {
    ProbeResult result;
    PortGuard guard{OpenCom(port.c_str())};
    if (guard.handle < 0) {
        result.outcome = ProbeOutcome::PortUnavailable;
        result.message = portProblem(port);
        if (result.message.empty()) result.message = "cannot open port " + port;
        return result;
    }
    char buf[64];
    while (ReadComWait(guard.handle, buf, sizeof buf, 0) > 0) {
    }
    const char cr = '\r';
    if (WriteCom(guard.handle, &cr, 1) != 1) {
        result.outcome = ProbeOutcome::PortUnavailable;
        result.message = "cannot write to port " + port;
        return result;
    }
    int n = ReadComWait(guard.handle, buf, 1, scaledWait(kFirstByteMs));
    while (n > 0) {
        result.reply.append(buf, static_cast<size_t>(n));
        if (result.reply.find("=>") != std::string::npos || result.reply.size() > 256) break;
        // The microcontroller sends "\r=>" in one go; while the reply could
        // still be that, a stalled link gets the full reply wait before the
        // one byte is taken for a register value.
        bool promptMayFollow = std::string_view("\r=>").starts_with(result.reply);
        n = ReadComWait(guard.handle, buf, 1, promptMayFollow ? scaledWait(kQuietMs) : kQuietMs);
    }
    if (result.reply.empty()) {
        result.message = "no camera answered on " + port;
        return result;
    }
    if (auto family = familyOfReply(result.reply)) {
        result.outcome = ProbeOutcome::Found;
        result.family = *family;
        return result;
    }
    result.outcome = ProbeOutcome::Unrecognised;
    result.message = "the device on " + port + " answered (" + hexBytes(result.reply.substr(0, 16)) +
                     "), but as no camera of either family does";
    return result;
}

}  // namespace kvfamily
