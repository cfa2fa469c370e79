#include "register_row.h"

#include "camera_commands.h"
#include "log.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace kvremote {

namespace {

constexpr const char *kValueErrorTitle = "Value error";
constexpr const char *kNotHex = "You didn't enter a hex value";
constexpr const char *kNotByte = "A register holds one byte: enter a value from 00 to ff";

// The camera, or null after logging that there is none.
KVCam *currentCamera(const RegisterEnv &env) {
    if (env.camera == nullptr) logError(kNoCurrentCamera);
    return env.camera;
}

std::optional<uint32_t> askHex(const std::string &text, const RegisterEnv &env) {
    auto v = parseHex(text);
    if (!v) env.prompt.message(kNotHex, kValueErrorTitle, Icon::Information);
    return v;
}

// The library takes the address as an int: a 32-bit address beyond INT_MAX
// arrives negative and the library refuses it like any other bad register.
int libraryAddress(uint32_t address) { return static_cast<int>(address); }

void readInto(KVCam &cam, uint32_t address, RegisterFields &fields, const RegisterEnv &env) {
    int r = cam.api().readReg(cam.handle(), libraryAddress(address));
    if (r < 0) {
        reportError(r, env.shell, cam.api());
        return;
    }
    fields.value = formatRegisterValue(r);
}

}  // namespace

std::optional<uint32_t> parseHex(const std::string &text) {
    const char *s = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*s))) ++s;
    // strtoull would take a sign and negate; a register address or value has none.
    if (*s == '-' || *s == '+') return std::nullopt;
    char *end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s, &end, 16);
    if (end == s || errno == ERANGE) return std::nullopt;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end != '\0' || v > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<uint32_t>(v);
}

std::string formatRegisterAddress(uint32_t address) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lx", static_cast<unsigned long>(address));
    return buf;
}

std::string formatRegisterValue(int value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(value));
    return buf;
}

void readRegisterRow(RegisterFields &fields, const RegisterEnv &env) {
    KVCam *cam = currentCamera(env);
    if (cam == nullptr) return;
    auto address = askHex(fields.address, env);
    if (!address) return;
    readInto(*cam, *address, fields, env);
}

void stepRegisterRow(RegisterFields &fields, int delta, const RegisterEnv &env) {
    KVCam *cam = currentCamera(env);
    if (cam == nullptr) return;
    auto address = askHex(fields.address, env);
    if (!address) return;
    uint32_t next = *address + static_cast<uint32_t>(delta);  // 0 - 1 wraps to ffffffff
    fields.address = formatRegisterAddress(next);
    readInto(*cam, next, fields, env);
}

std::string writeRegisterRow(const RegisterFields &fields, const RegisterEnv &env) {
    KVCam *cam = currentCamera(env);
    if (cam == nullptr) return {};
    auto address = askHex(fields.address, env);
    if (!address) return {};
    auto value = askHex(fields.value, env);
    if (!value) return {};
    // The library keeps only the low byte; a wider value would be written
    // silently cut.
    if (*value > 0xFF) {
        env.prompt.message(kNotByte, kValueErrorTitle, Icon::Information);
        return {};
    }
    int r = cam->api().writeReg(cam->handle(), libraryAddress(*address), static_cast<int>(*value));
    if (r < 0) {
        reportError(r, env.shell, cam->api());
        return {};
    }
    char text[96];
    std::snprintf(text, sizeof text, "writeRegister: %02lx to $%02lx", static_cast<unsigned long>(*value),
                  static_cast<unsigned long>(*address));
    env.shell.setStatus(text);
    return text;
}

}  // namespace kvremote
