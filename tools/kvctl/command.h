// A kvctl command: the words that name it, what it needs, and what it runs.
// Each command group lives in its own command_*.cpp and hands its commands to
// the dispatch table in command_table.cpp.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace kvctl {

// Exit statuses, the one list of them (the manual page and the README repeat it).
enum Exit : int {
    kExitOk = 0,
    kExitFailed = 1,      // the camera or the library reported an error, or an input file is unusable
    kExitUsage = 2,       // a bad command line, or a value outside the property's range; nothing was sent
    kExitAdjusted = 3,    // with --strict: the camera took a value as another one
    kExitCancelled = 130  // interrupted with Ctrl-C
};

// What a command works on.
struct Session {
    void *camera = nullptr;  // open camera, or null for commands that need none
    std::string port;        // the port the camera was opened on
    bool simulated = false;  // the port is served by --simulate
    bool raw = false;        // opened on the port alone (--raw): no header was read
    bool family640 = false;  // the 640 family's library opened the camera
    bool strict = false;     // --strict: a value the camera adjusts fails the command
};

using Args = std::span<const std::string>;

struct Command {
    const char *words;   // "eeprom read": the words that select the command
    const char *params;  // "ADDR [COUNT]", for the usage text
    const char *help;    // one line
    bool needsCamera;
    int (*run)(Session &session, Args args);  // returns an Exit status
    // With needsCamera false: open the camera all the same when one is given.
    bool usesCameraIfGiven = false;
    // With --raw among its arguments the camera is opened on the port alone,
    // without reading its header, so that a camera whose EEPROM no longer
    // lets it open can still be repaired.
    bool takesRaw = false;
};

// The commands of each group.
std::span<const Command> portCommands();
std::span<const Command> propertyCommands();
std::span<const Command> registerCommands();
std::span<const Command> eepromCommands();
std::span<const Command> eepromFileCommands();
std::span<const Command> configCommands();
std::span<const Command> lutCommands();
std::span<const Command> lutSplineCommands();
std::span<const Command> settingsCommands();

// Every command, in the order the usage text lists them.
std::vector<const Command *> allCommands();

// Reports a library result on stderr ("kvctl: what: message") and returns the
// exit status for it: kExitCancelled for -862, else kExitFailed.
int reportError(const std::string &what, int code);

// Reports a bad command line on stderr and returns kExitUsage.
int usageError(const std::string &message);

}  // namespace kvctl
