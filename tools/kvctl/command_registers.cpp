// kvctl reg read|write: raw camera registers.
#include "camctl.h"
#include "command.h"
#include "property_values.h"

#include <cstdio>

namespace kvctl {
namespace {

constexpr long long kLastRegister = 63;

int regRead(Session &session, Args args) {
    if (args.empty()) return usageError("reg read needs REG...");
    for (const std::string &a : args) {
        auto reg = parseInteger(a, 0, kLastRegister);
        if (!reg) return usageError("register must be 0..63, got \"" + a + "\"");
        int v = kvReadReg(session.camera, static_cast<int>(*reg));
        if (v < 0) return reportError("reg read " + a, v);
        std::printf("reg %2lld = 0x%02X (%d)\n", *reg, v, v);
    }
    return kExitOk;
}

int regWrite(Session &session, Args args) {
    if (args.size() != 2) return usageError("reg write needs REG VALUE");
    auto reg = parseInteger(args[0], 0, kLastRegister);
    if (!reg) return usageError("register must be 0..63, got \"" + args[0] + "\"");
    auto value = parseInteger(args[1], 0, 255);
    if (!value) return usageError("value must be 0..255, got \"" + args[1] + "\"");
    int r = kvWriteReg(session.camera, static_cast<int>(*reg), static_cast<int>(*value));
    if (r < 0) return reportError("reg write " + args[0], r);
    return kExitOk;
}

const Command commands[] = {
    // A 1024-family camera answers a read with the value alone, so its
    // control replies 0x06, 0x15 and 0x18 look like the values 6, 21 and 24.
    {"reg read", "REG...", "read camera registers (0..63; 1024 family: 6, 21 or 24 may be a reply byte, see reg read 5)",
     true, regRead},
    {"reg write", "REG VALUE", "write a camera register", true, regWrite},
};

}  // namespace

std::span<const Command> registerCommands() { return commands; }

}  // namespace kvctl
