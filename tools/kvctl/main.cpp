// kvctl: camera control from the command line, on top of the camctl C interface.
//
//   kvctl [-p PORT | --simulate MODEL|CODE] [--family 1024|640|auto] [--timeout-scale F] [--strict] COMMAND [ARGS...]
#include "camctl.h"
#include "camera_family.h"
#include "comio.h"
#include "family_probe.h"
#include "command.h"
#include "family_library.h"
#include "family_open.h"
#include "port_check.h"
#include "simulated_camera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvctl {

// Prints the library's text for `code` after `what`, and turns the code into kvctl's exit status:
// KV_ERR_CANCELLED gives kExitCancelled, so a Ctrl-C is told apart from a failure, and every other
// code gives kExitFailed.
int reportError(const std::string &what, int code) {
    std::fprintf(stderr, "kvctl: %s: %s\n", what.c_str(), kvGetErrorString(code));
    return code == KV_ERR_CANCELLED ? kExitCancelled : kExitFailed;
}

// Every usage problem ends with kExitUsage; the message goes to stderr with the hint to --help.
int usageError(const std::string &message) {
    std::fprintf(stderr, "kvctl: %s (kvctl --help lists the commands)\n", message.c_str());
    return kExitUsage;
}

namespace {

void printCommand(std::FILE *out, const Command &c) {
    // The command's words, then its parameters after one space, or nothing when it has none: words
    // "a b" with params "N" give "a b N", padded to 34 columns before the help text.
    std::string head = std::string(c.words) + (*c.params ? " " : "") + c.params;
    std::fprintf(out, "  %-34s %s\n", head.c_str(), c.help);
}

void printUsage(std::FILE *out) {
    std::fprintf(out,
                 "usage: kvctl [-p PORT | --simulate MODEL|CODE] [--family 1024|640|auto] [--timeout-scale F]\n"
                 "             [--strict] COMMAND [ARGS...]\n"
                 "\n"
                 "  -p, --port PORT      the serial port of the camera (see: kvctl ports)\n"
                 "  --simulate MODEL|CODE\n"
                 "                       run against a simulated camera: a model name or a type\n"
                 "                       code, as kvsim takes them (kvsim --help lists them)\n"
                 "  --version            kvctl's version and the camera libraries it loads\n"
                 "  --family F           the camera family: 1024, 640, or auto (default): a carriage\n"
                 "                       return sent to the port tells the families apart\n"
                 "  --timeout-scale F    wait F times longer (1 to 1000) for the camera's replies,\n"
                 "                       for slow links; sets CAMCTL_TIMEOUT_SCALE\n"
                 "  --strict             exit with status 3 when the camera takes a value as another\n"
                 "\n"
                 "commands:\n");
    for (const Command *c : allCommands()) printCommand(out, *c);
}

// A reply wait factor: a decimal number from 1 to 1000.
bool validTimeoutScale(const std::string &text) {
    if (text.empty()) return false;
    char *end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The whole text must be the number: "2.5" passes, "2x" stops strtod at 'x', "nan" and "inf"
    // fail isfinite, and "0.5" is below the range.
    return *end == '\0' && std::isfinite(v) && v >= 1.0 && v <= 1000.0;
}

// kvctl's version, then each family's library: its version and the file it
// was loaded from.
int printVersion() {
    std::printf("kvctl %s\n", KV_VERSION);
    // Every family is listed even after one fails; any library that did not load makes the status
    // kExitFailed, with its load error on stderr.
    int status = kExitOk;
    for (kvfamily::Family f : kvfamily::kFamilies) {
        const kvfamily::FamilyLibrary &lib = kvfamily::familyLibrary(f);
        if (lib.loaded) {
            std::printf("%s-family library %s (%s)\n", kvfamily::familyName(f), lib.api.getVersion(), lib.path.c_str());
        } else {
            std::printf("%s-family library: not loaded\n", kvfamily::familyName(f));
            std::fprintf(stderr, "kvctl: %s\n", lib.error.c_str());
            status = kExitFailed;
        }
    }
    return status;
}

// The command whose words start `args` (the longest such), or null.
const Command *findCommand(const std::vector<std::string> &args, size_t *wordsUsed) {
    const Command *best = nullptr;
    size_t bestWords = 0;
    for (const Command *c : allCommands()) {
        std::vector<std::string> words;
        // Splits the command's words on spaces, skipping runs of them, so "x  y" yields the two
        // words x and y.
        for (const char *p = c->words; *p;) {
            const char *space = std::strchr(p, ' ');
            size_t len = space ? static_cast<size_t>(space - p) : std::strlen(p);
            words.emplace_back(p, len);
            p += len;
            while (*p == ' ') ++p;
        }
        // A command longer than the arguments cannot match, and one no longer than the best so far
        // cannot improve on it; on equal length the earlier command is kept. With arguments x y z,
        // a command "x y" would replace a command "x" and leave wordsUsed at 2; with no match
        // wordsUsed is 0.
        if (words.size() > args.size() || words.size() <= bestWords) continue;
        bool match = true;
        for (size_t i = 0; i < words.size() && match; ++i) match = words[i] == args[i];
        if (match) {
            best = c;
            bestWords = words.size();
        }
    }
    *wordsUsed = bestWords;
    return best;
}

// A command word that opens a group ("reg") without one of its commands, or
// with an unknown one: the group's commands, as the usage lists them.
int unknownCommand(const std::vector<std::string> &args) {
    std::vector<const Command *> group;
    for (const Command *c : allCommands()) {
        std::string words = c->words;
        // A prefix test: collects the commands whose words begin with args[0] followed by a space,
        // that is, those of a group named by args[0].
        if (words.rfind(args[0] + " ", 0) == 0) group.push_back(c);
    }
    // No group under that word: a plain unknown command.
    if (group.empty()) return usageError("unknown command \"" + args[0] + "\"");
    if (args.size() == 1)
        std::fprintf(stderr, "kvctl: \"%s\" needs one of its commands:\n", args[0].c_str());
    else
        std::fprintf(stderr, "kvctl: unknown command \"%s %s\"; \"%s\" has these:\n", args[0].c_str(),
                     args[1].c_str(), args[0].c_str());
    for (const Command *c : group) printCommand(stderr, *c);
    return kExitUsage;
}

// Explains an open that failed on what the camera's EEPROM holds, and points
// to the raw recovery open.
void explainEepromOpenFailure(const std::string &port, int code) {
    // Only KV_ERR_EEPROM_ADDRESS is explained; any other code prints nothing here.
    if (code != KV_ERR_EEPROM_ADDRESS) return;
    std::fprintf(stderr,
                 "kvctl: error %d means an EEPROM address beyond 2047: the size code in byte 0 of the EEPROM is "
                 "damaged and puts the camera header out of reach, so the camera cannot be opened as usual\n"
                 "kvctl: repair it from a dump of this camera: kvctl -p %s eeprom program FILE --raw\n",
                 code, port.c_str());
}

int run(int argc, char **argv) {
    std::string port, model;
    std::optional<kvfamily::Family> family;
    bool strict = false;
    std::vector<std::string> rest;
    // Options are read only before the command: once the first non-option word is in `rest`, every
    // further argument, options included, goes to the command. A lone "-" counts as a word, not an
    // option.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (!rest.empty()) {
            rest.push_back(a);
        } else if (a == "-h" || a == "--help") {
            // --help and --version end kvctl at once, before any command is looked up.
            printUsage(stdout);
            return kExitOk;
        } else if (a == "--version") {
            return printVersion();
        } else if (a == "--strict") {
            strict = true;
        } else if (a == "-p" || a == "--port" || a == "--simulate") {
            // -p and --simulate share this check; a repeated one keeps the last value given.
            if (i + 1 >= argc) return usageError(a + " needs a value");
            (a == "--simulate" ? model : port) = argv[++i];
        } else if (a == "--timeout-scale") {
            if (i + 1 >= argc) return usageError(a + " needs a value");
            std::string value = argv[++i];
            if (!validTimeoutScale(value))
                return usageError("--timeout-scale must be a number from 1 to 1000, got \"" + value + "\"");
            // The library reads the scale when it opens the camera.
            setenv("CAMCTL_TIMEOUT_SCALE", value.c_str(), 1);
        } else if (a == "--family") {
            if (i + 1 >= argc) return usageError(a + " needs a value");
            std::string f = argv[++i];
            family = kvfamily::parseFamily(f);
            // An empty result is accepted only for "auto", which leaves the family to be found
            // when the camera opens; a later --family replaces an earlier one.
            if (!family && f != "auto") return usageError("--family takes 1024, 640 or auto, not \"" + f + "\"");
        } else if (a.size() > 1 && a[0] == '-') {
            return usageError("unknown option " + a);
        } else {
            rest.push_back(a);
        }
    }
    if (rest.empty()) {
        printUsage(stderr);
        return kExitUsage;
    }
    size_t used = 0;
    const Command *cmd = findCommand(rest, &used);
    // The command is resolved before the -p/--simulate conflict is checked, so an unknown command
    // is what gets reported when both problems are present.
    if (cmd == nullptr) return unknownCommand(rest);
    if (!port.empty() && !model.empty()) return usageError("give either -p PORT or --simulate MODEL, not both");

    std::unique_ptr<SimulatedCamera> sim;
    if (!model.empty()) {
        try {
            // An unknown model or code throws and is reported as a usage error. The simulator's
            // port is then used as the port, and `sim` stays alive until run() returns, past the
            // command and the close.
            sim = std::make_unique<SimulatedCamera>(model);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "kvctl: %s\n", e.what());
            return kExitUsage;
        }
        port = sim->port();
    }

    Session session;
    session.port = port;
    session.simulated = sim != nullptr;
    session.strict = strict;
    // The command's own arguments: those after the words findCommand matched.
    Args args = Args(rest).subspan(used);
    // --raw counts only for a command that takes it, and anywhere among its arguments.
    session.raw = cmd->takesRaw && std::find(args.begin(), args.end(), "--raw") != args.end();
    if (cmd->needsCamera && session.raw) {
        if (port.empty()) return usageError(std::string("\"") + cmd->words + "\" needs a camera: give -p PORT");
        // The raw open reads no header, but the family's library must be the
        // one to speak to the camera: named, or found by the probe.
        if (!family) {
            // Without --family the probe must name the family; any outcome other than Found ends
            // kvctl with the probe's message.
            kvfamily::ProbeResult probe = kvfamily::probeFamily(port);
            if (probe.outcome != kvfamily::ProbeOutcome::Found) {
                std::fprintf(stderr, "kvctl: cannot open the port %s: %s\n", port.c_str(), probe.message.c_str());
                return kExitFailed;
            }
            family = probe.family;
        }
        const kvfamily::FamilyLibrary &lib = kvfamily::familyLibrary(*family);
        if (!lib.loaded) {
            std::fprintf(stderr, "kvctl: %s\n", lib.error.c_str());
            return kExitFailed;
        }
        // The family's API is selected with useCameraApi before the port is opened and the raw
        // handle made.
        useCameraApi(lib.api);
        session.family640 = lib.family == kvfamily::Family::F640;
        int com = OpenCom(port.c_str());
        if (com < 0) {
            // An empty reason from portProblem leaves the library's KV_ERR_PORT text as the
            // explanation.
            std::string why = kvfamily::portProblem(port);
            if (why.empty()) return reportError("cannot open the port " + port, KV_ERR_PORT);
            std::fprintf(stderr, "kvctl: cannot open the port %s: %s\n", port.c_str(), why.c_str());
            return kExitFailed;
        }
        session.camera = kvOpenCameraRaw(com);
        if (session.camera == nullptr) {
            // No handle owns the port yet, so it is closed here; a null handle is reported as
            // KV_ERR_NO_MEMORY.
            CloseCom(com);
            return reportError("cannot open the port " + port, KV_ERR_NO_MEMORY);
        }
    } else if (cmd->needsCamera || (cmd->usesCameraIfGiven && !port.empty())) {
        if (port.empty()) return usageError(std::string("\"") + cmd->words + "\" needs a camera: give -p PORT");
        kvfamily::FamilyOpen opened = kvfamily::openCamera(port, family);
        // The library is selected whenever openCamera found one, also when the open then failed.
        if (opened.library != nullptr) useCameraApi(opened.library->api);
        int r = opened.code;
        // Negative codes are failures; KV_INVALID_HEADER, checked only after this test, still
        // leaves an open handle and is only warned about.
        if (r < 0) {
            int status = kExitFailed;
            // A message from openCamera keeps kExitFailed; otherwise reportError chooses the
            // status, kExitCancelled for a cancelled open.
            if (!opened.message.empty())
                std::fprintf(stderr, "kvctl: cannot open the camera on %s: %s\n", port.c_str(), opened.message.c_str());
            else
                status = reportError("cannot open the camera on " + port, r);
            explainEepromOpenFailure(port, r);
            // The --raw hint is given only for commands that accept --raw and when a family
            // library was found.
            if (cmd->takesRaw && opened.library != nullptr)
                std::fprintf(stderr, "kvctl: add --raw to reach the EEPROM of a camera that no longer opens\n");
            return status;
        }
        session.camera = opened.handle;
        session.family640 = opened.library != nullptr && opened.library->family == kvfamily::Family::F640;
        if (r == KV_INVALID_HEADER)
            std::fprintf(stderr, "kvctl: warning: %s: %s\n", port.c_str(), kvGetErrorString(r));
    }
    int status = cmd->run(session, args);
    // A failed close turns a successful run into kExitFailed but never replaces an earlier failure
    // status.
    if (session.camera != nullptr && kvCloseCamera(session.camera) != 0 && status == kExitOk) {
        std::fprintf(stderr, "kvctl: cannot close %s\n", port.c_str());
        status = kExitFailed;
    }
    return status;
}

}  // namespace
}  // namespace kvctl

int main(int argc, char **argv) {
    int status = kvctl::run(argc, argv);
    std::fflush(stdout);
    return status;
}
