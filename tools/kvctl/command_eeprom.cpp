// kvctl eeprom read: EEPROM bytes as a hex listing.
#include "camctl.h"
#include "command.h"
#include "property_values.h"

#include <cstdio>

namespace kvctl {
namespace {

constexpr long long kEepromBytes = 2048;
constexpr unsigned kPerLine = 16;

int eepromRead(Session &session, Args args) {
    if (args.empty() || args.size() > 2) return usageError("eeprom read needs ADDR [COUNT]");
    auto addr = parseInteger(args[0], 0, kEepromBytes - 1);
    if (!addr) return usageError("address must be 0..2047, got \"" + args[0] + "\"");
    long long count = 1;
    if (args.size() == 2) {
        auto c = parseInteger(args[1], 1, kEepromBytes - *addr);
        if (!c) return usageError("count must be 1.." + std::to_string(kEepromBytes - *addr) + ", got \"" + args[1] + "\"");
        count = *c;
    }
    for (long long i = 0; i < count; ++i) {
        unsigned a = static_cast<unsigned>(*addr + i);
        int b = kvReadEeprom(session.camera, a);
        if (b < 0) {
            if (i % kPerLine != 0) std::printf("\n");
            return reportError("eeprom read at " + std::to_string(a), b);
        }
        if (i % kPerLine == 0) std::printf("%04X:", a);
        std::printf(" %02X", b);
        if (i % kPerLine == kPerLine - 1 || i == count - 1) std::printf("\n");
    }
    return kExitOk;
}

const Command commands[] = {
    {"eeprom read", "ADDR [COUNT]", "show EEPROM bytes in hex", true, eepromRead},
};

}  // namespace

std::span<const Command> eepromCommands() { return commands; }

}  // namespace kvctl
