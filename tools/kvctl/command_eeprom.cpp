// kvctl eeprom read: EEPROM bytes as a hex listing.
#include "camctl.h"
#include "command.h"
#include "progress.h"
#include "property_values.h"

#include <cstdio>
#include <optional>
#include <string>

namespace kvctl {
namespace {

constexpr long long kEepromBytes = 2048;
constexpr unsigned kPerLine = 16;
constexpr long long kQuietCount = 256;  // up to this many bytes without progress

int eepromRead(Session &session, Args args) {
    if (args.empty() || args.size() > 2) return usageError("eeprom read needs ADDR [COUNT]");
    auto addr = parseInteger(args[0], 0, kEepromBytes - 1);
    if (!addr) return usageError("address must be 0..2047, got \"" + args[0] + "\"");
    long long count = 1;
    if (args.size() == 2) {
        // COUNT's upper bound shrinks with ADDR so the read never runs past the last byte: from
        // ADDR 2000, COUNT is at most 48.
        auto c = parseInteger(args[1], 1, kEepromBytes - *addr);
        if (!c) return usageError("count must be 1.." + std::to_string(kEepromBytes - *addr) + ", got \"" + args[1] + "\"");
        count = *c;
    }
    // Many bytes take a while on a slow link: they get a progress bar, and
    // the listing follows once they are read.
    std::optional<ProgressScope> progress;
    // The bar's last step is count - 1, the final index i reported below; 256 bytes or fewer read
    // without a bar.
    if (count > kQuietCount) progress.emplace(session.camera, "reading EEPROM", static_cast<int>(count - 1));
    std::string listing;
    char text[16];
    for (long long i = 0; i < count; ++i) {
        unsigned a = static_cast<unsigned>(*addr + i);
        int b = kvReadEeprom(session.camera, a);
        // A nonzero answer from the bar means a stop was asked for, and the read ends as if the
        // camera had cancelled it.
        if (b >= 0 && progress && progress->report(static_cast<int>(i)) != 0) b = KV_ERR_CANCELLED;
        if (b < 0) {
            // The bytes read so far are still printed: the open line is closed, and the bar goes
            // first so its output stays off the listing.
            if (i % kPerLine != 0) listing += "\n";
            progress.reset();
            std::fputs(listing.c_str(), stdout);
            std::fflush(stdout);
            return reportError("eeprom read at " + std::to_string(a), b);
        }
        // Lines break every 16 bytes counted from ADDR, not on aligned addresses: 20 bytes from
        // 0x13 list as 0013: with 16 bytes, then 0023: with 4.
        if (i % kPerLine == 0) {
            std::snprintf(text, sizeof text, "%04X:", a);
            listing += text;
        }
        std::snprintf(text, sizeof text, " %02X", b);
        listing += text;
        if (i % kPerLine == kPerLine - 1 || i == count - 1) listing += "\n";
    }
    if (progress) progress->finish();
    progress.reset();
    std::fputs(listing.c_str(), stdout);
    return kExitOk;
}

const Command commands[] = {
    {"eeprom read", "ADDR [COUNT]", "show EEPROM bytes in hex", true, eepromRead},
};

}  // namespace

std::span<const Command> eepromCommands() { return commands; }

}  // namespace kvctl
