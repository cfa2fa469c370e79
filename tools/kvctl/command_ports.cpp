// kvctl ports: the serial ports the library offers.
#include "camctl.h"
#include "command.h"

#include <cstdio>

namespace kvctl {
namespace {

int listPorts(Session &session, Args args) {
    if (!args.empty()) return usageError("ports takes no arguments");
    char **ports = kvPortList();
    for (char **p = ports; p != nullptr && *p != nullptr; ++p) std::printf("%s\n", *p);
    if (session.simulated) std::printf("%s (simulated)\n", session.port.c_str());
    return kExitOk;
}

const Command commands[] = {
    {"ports", "", "list the serial ports", false, listPorts},
};

}  // namespace

std::span<const Command> portCommands() { return commands; }

}  // namespace kvctl
