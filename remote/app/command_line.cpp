/*
 * Holds the option table and the work that must happen before the toolkit starts. beforeToolkit
 * scans argv for a help switch and prints the usage from the same table. It then stops when
 * neither DISPLAY nor WAYLAND_DISPLAY is set. displayFailure builds the one-line message that
 * names the display meant; the application's Initialize also uses it.
 */
#include "command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kvremote {

namespace {

// The wxCMD_LINE_NONE entry ends the table. Only the help switch has a short name.
const wxCmdLineEntryDesc kOptions[] = {
    {wxCMD_LINE_SWITCH, "h", "help", "show this help and exit", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, nullptr, "batch", "answer prompts from --answers/--files and print them to stdout",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, nullptr, "answers", "Yes/No answers in order, e.g. yes,no", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, nullptr, "files", "file dialog answers in order, comma-separated", wxCMD_LINE_VAL_STRING,
     0},
    {wxCMD_LINE_OPTION, nullptr, "open", "open the cameras on these ports (comma-separated) after start-up",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, nullptr, "configure",
     "open the camera on this port after start-up, then its parameter dialog", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, nullptr, "quit-after", "close the main window after this many milliseconds",
     wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

// True only when the variable exists and is not empty, so an empty DISPLAY counts as unset.
bool set(const char *name) {
    const char *v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

}  // namespace

const wxCmdLineEntryDesc *commandLineOptions() { return kOptions; }

// Wayland is named only when it is set and DISPLAY is not; for example, WAYLAND_DISPLAY=wayland-0
// with no DISPLAY ends the line with "wayland-0". Otherwise DISPLAY is named, or its absence.
std::string displayFailure() {
    if (set("WAYLAND_DISPLAY") && !set("DISPLAY"))
        return std::string("KVRemote: cannot open the display ") + std::getenv("WAYLAND_DISPLAY");
    if (!set("DISPLAY")) return "KVRemote: cannot open the display (DISPLAY is not set)";
    return std::string("KVRemote: cannot open the display ") + std::getenv("DISPLAY");
}

std::optional<int> beforeToolkit(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        // Arguments after "--" are not options, so a "--help" there does not print the usage.
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            // The parser is built here only to render the usage. Parse is not called, so no other
            // argument is checked at this point.
            wxCmdLineParser parser(kOptions, argc, argv);
            parser.SetLogo("KVRemote: control Korvelt Camera Link cameras on the serial ports of this machine.");
            std::fputs(parser.GetUsageString().utf8_string().c_str(), stdout);
            return 0;
        }
    }
    // The toolkit opens an X11 or a Wayland display; with neither named it
    // would stop with a message that names neither.
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        std::fputs((displayFailure() + "\n").c_str(), stderr);
        return 1;
    }
    // Nothing returned tells main to go on into the toolkit.
    return std::nullopt;
}

}  // namespace kvremote
