// KVRemote's command line: the options the application parses, and what the
// program does before the toolkit starts (the toolkit needs a display, the
// usage does not).
#pragma once

#include <wx/cmdline.h>

#include <optional>
#include <string>

namespace kvremote {

// The options, ended by a wxCMD_LINE_NONE entry.
const wxCmdLineEntryDesc *commandLineOptions();

// Run first in main(): "--help" (or "-h") prints the usage on standard output
// and gives 0; with no display to open, one line on standard error and 1.
// Nothing when the program may start its windows.
std::optional<int> beforeToolkit(int argc, char **argv);

// The line that says the display could not be opened, naming it.
std::string displayFailure();

}  // namespace kvremote
