// The dispatch table: one line per command group.
#include "command.h"

namespace kvctl {

// The groups' commands are appended in the order listed here, so that order is the order of the
// combined list. The pointers point into each group's namespace-scope table, which lives as long
// as the program.
std::vector<const Command *> allCommands() {
    const std::span<const Command> groups[] = {
        portCommands(),
        propertyCommands(),
        registerCommands(),
        eepromCommands(),
        eepromFileCommands(),
        configCommands(),
        lutCommands(),
        lutSplineCommands(),
        settingsCommands(),
    };
    std::vector<const Command *> all;
    for (auto group : groups)
        for (const Command &c : group) all.push_back(&c);
    return all;
}

}  // namespace kvctl
