// kvctl: camera control from the command line, on top of the camctl C interface.
//
//   kvctl [-p PORT | --simulate MODEL] [--timeout-scale F] COMMAND [ARGS...]
#include "camctl.h"
#include "comio.h"
#include "command.h"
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

int reportError(const std::string &what, int code) {
    std::fprintf(stderr, "kvctl: %s: %s\n", what.c_str(), kvGetErrorString(code));
    return code == KV_ERR_CANCELLED ? kExitCancelled : kExitFailed;
}

int usageError(const std::string &message) {
    std::fprintf(stderr, "kvctl: %s (kvctl --help lists the commands)\n", message.c_str());
    return kExitUsage;
}

namespace {

void printUsage(std::FILE *out) {
    std::fprintf(out,
                 "usage: kvctl [-p PORT | --simulate MODEL] [--timeout-scale F] COMMAND [ARGS...]\n"
                 "\n"
                 "  -p, --port PORT      the serial port of the camera (see: kvctl ports)\n"
                 "  --simulate MODEL     run against a simulated camera of that model\n"
                 "  --timeout-scale F    wait F times longer (1 to 1000) for the camera's replies,\n"
                 "                       for slow links; sets CAMCTL_TIMEOUT_SCALE\n"
                 "\n"
                 "commands:\n");
    for (const Command *c : allCommands()) {
        std::string head = std::string(c->words) + (*c->params ? " " : "") + c->params;
        std::fprintf(out, "  %-34s %s\n", head.c_str(), c->help);
    }
}

// A reply wait factor: a decimal number from 1 to 1000.
bool validTimeoutScale(const std::string &text) {
    if (text.empty()) return false;
    char *end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    return *end == '\0' && std::isfinite(v) && v >= 1.0 && v <= 1000.0;
}

// The command whose words start `args` (the longest such), or null.
const Command *findCommand(const std::vector<std::string> &args, size_t *wordsUsed) {
    const Command *best = nullptr;
    size_t bestWords = 0;
    for (const Command *c : allCommands()) {
        std::vector<std::string> words;
        for (const char *p = c->words; *p;) {
            const char *space = std::strchr(p, ' ');
            size_t len = space ? static_cast<size_t>(space - p) : std::strlen(p);
            words.emplace_back(p, len);
            p += len;
            while (*p == ' ') ++p;
        }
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

int run(int argc, char **argv) {
    std::string port, model;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (!rest.empty()) {
            rest.push_back(a);
        } else if (a == "-h" || a == "--help") {
            printUsage(stdout);
            return kExitOk;
        } else if (a == "-p" || a == "--port" || a == "--simulate") {
            if (i + 1 >= argc) return usageError(a + " needs a value");
            (a == "--simulate" ? model : port) = argv[++i];
        } else if (a == "--timeout-scale") {
            if (i + 1 >= argc) return usageError(a + " needs a value");
            std::string value = argv[++i];
            if (!validTimeoutScale(value))
                return usageError("--timeout-scale must be a number from 1 to 1000, got \"" + value + "\"");
            // The library reads the scale when it opens the camera.
            setenv("CAMCTL_TIMEOUT_SCALE", value.c_str(), 1);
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
    if (cmd == nullptr) return usageError("unknown command \"" + rest[0] + "\"");
    if (!port.empty() && !model.empty()) return usageError("give either -p PORT or --simulate MODEL, not both");

    std::unique_ptr<SimulatedCamera> sim;
    if (!model.empty()) {
        try {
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
    Args args = Args(rest).subspan(used);
    session.raw = cmd->takesRaw && std::find(args.begin(), args.end(), "--raw") != args.end();
    if (cmd->needsCamera && session.raw) {
        if (port.empty()) return usageError(std::string("\"") + cmd->words + "\" needs a camera: give -p PORT");
        int com = OpenCom(port.c_str());
        if (com < 0) return reportError("cannot open the port " + port, KV_ERR_PORT);
        session.camera = kvOpenCameraRaw(com);
        if (session.camera == nullptr) {
            CloseCom(com);
            return reportError("cannot open the port " + port, KV_ERR_NO_MEMORY);
        }
    } else if (cmd->needsCamera || (cmd->usesCameraIfGiven && !port.empty())) {
        if (port.empty()) return usageError(std::string("\"") + cmd->words + "\" needs a camera: give -p PORT");
        int r = kvOpenCamera(port.c_str(), &session.camera);
        if (r < 0) {
            int status = reportError("cannot open the camera on " + port, r);
            if (cmd->takesRaw)
                std::fprintf(stderr, "kvctl: add --raw to reach the EEPROM of a camera that no longer opens\n");
            return status;
        }
        if (r == KV_INVALID_HEADER)
            std::fprintf(stderr, "kvctl: warning: %s: %s\n", port.c_str(), kvGetErrorString(r));
    }
    int status = cmd->run(session, args);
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
