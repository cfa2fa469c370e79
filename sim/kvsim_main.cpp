// kvsim: serves a simulated camera on a pseudo-terminal until SIGTERM or SIGINT.
//
//   kvsim --model NAME | --type CODE [--serial N] [--link PATH] [--state-file PATH] [options]
//
// The first line of output is the port path to open (the link if given).
// With --state-file, the camera's state is written there as JSON at start,
// on SIGUSR1 and at exit: {"generation":N,"device":{...}}, N counting the
// writes from 1. The file is replaced whole (written aside, then renamed), so
// a reader never sees half of it.
#include "device_factory.h"
#include "model_table.h"
#include "pty_server.h"
#include "tcp_server.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// The models of one family, one "  CODE  NAME" line each.
void listModels(FILE *to, bool family640) {
    for (const auto &m : kvmodels::modelTable())
        if (m.typeCode != 0 && kvmodels::isFamily640(m) == family640)
            std::fprintf(to, "  %3u  %s\n", m.typeCode, m.name);
}

void usage(FILE *to) {
    std::fprintf(to,
                 "usage: kvsim (--model NAME | --type CODE) [--serial N] [--link PATH [--force]]\n"
                 "             [--header current|legacy|bad-check|blank|zero-clock|size4096]\n"
                 "             [--fault silent|nak|garbage|status-serial|status-register|status-clear]\n"
                 "             [--fault-count N] [--fault-after N] [--eeprom-stuck-busy] [--delay-us N]\n"
                 "             [--state-file PATH] [--tcp PORT]\n"
                 "Serves a simulated camera on a pseudo-terminal and prints its path on the\n"
                 "first line; runs until SIGTERM or SIGINT. --link PATH also makes PATH a\n"
                 "symbolic link to it; the link of another running kvsim (or a link made by\n"
                 "hand to a live terminal) is refused unless --force takes it over. --serial N: 0 to\n"
                 "4294967295, decimal or 0x hex. --tcp PORT serves it instead as a\n"
                 "network serial server on 127.0.0.1:PORT (0 picks a free port) and prints\n"
                 "socket://127.0.0.1:PORT. Header and fault options apply to\n"
                 "1024-family models; --delay-us delays every reply (640 family: every\n"
                 "answer to a command line). --state-file PATH: the camera's state as JSON,\n"
                 "written at start, on SIGUSR1 and at exit.\n"
                 "Exit status: 0 after SIGTERM or SIGINT, 1 when the camera cannot be served\n"
                 "(the link is in use, no terminal), 2 for a bad command line.\n"
                 "Models of the 1024 family (byte-wise register protocol), type code and name:\n");
    listModels(to, false);
    std::fprintf(to, "Models of the 640 family (text commands of a microcontroller), type code and name:\n");
    listModels(to, true);
}

// Exit statuses: a command line that makes no sense, or a camera that cannot
// be served as asked.
constexpr int kBadCommandLine = 2;
constexpr int kCannotServe = 1;

[[noreturn]] void die(const std::string &msg, int status = kBadCommandLine) {
    std::fprintf(stderr, "kvsim: %s\n", msg.c_str());
    std::exit(status);
}

// Decimal, or hexadecimal with 0x, from `min` to `max`. Leading zeros stay
// decimal: serial numbers are written zero-padded ("00000017"), and must not
// turn octal. A value outside the range is refused, never wrapped.
long long number(std::string_view option, const char *text, long long min, long long max) {
    char *end = nullptr;
    errno = 0;
    const std::string_view t(text);
    const bool hex = t.starts_with("0x") || t.starts_with("0X");
    long long v = std::strtoll(text, &end, hex ? 16 : 10);
    const std::string range = std::to_string(min) + " to " + std::to_string(max);
    if (end == text || *end != '\0' || (errno != 0 && errno != ERANGE))
        die(std::string(option) + " needs a number from " + range + ", not \"" + text + "\"");
    if (errno == ERANGE || v < min || v > max)
        die(std::string(option) + " takes " + range + ", not " + text);
    return v;
}

kvsim::HeaderVariant headerVariant(const std::string &s) {
    using H = kvsim::HeaderVariant;
    if (s == "current") return H::Current;
    if (s == "legacy") return H::Legacy;
    if (s == "bad-check") return H::BadCheckValue;
    if (s == "blank") return H::Blank;
    if (s == "zero-clock") return H::ZeroPixelClock;
    if (s == "size4096") return H::Size4096;
    die("unknown header variant \"" + s + "\"");
}

kvsim::Fault fault(const std::string &s) {
    using F = kvsim::Fault;
    if (s == "silent") return F::Silent;
    if (s == "nak") return F::Nak;
    if (s == "garbage") return F::Garbage;
    if (s == "status-serial") return F::StatusSerial;
    if (s == "status-register") return F::StatusRegister;
    if (s == "status-clear") return F::StatusClear;
    die("unknown fault \"" + s + "\"");
}

// Writes {"generation":N,"device":{...}} to `path` through a file beside it,
// so that readers only ever see a whole state.
void writeStateFile(const kvsim::Device &device, const std::string &path, long generation) {
    const std::string aside = path + ".tmp";
    {
        std::ofstream out(aside, std::ios::trunc);
        if (!out) die("cannot write the state file \"" + aside + "\"", kCannotServe);
        out << "{\"generation\":" << generation << ",\"device\":";
        device.writeState(out);
        out << "}\n";
        if (!out.flush()) die("cannot write the state file \"" + aside + "\"", kCannotServe);
    }
    std::error_code ec;
    std::filesystem::rename(aside, path, ec);
    if (ec) die("cannot replace the state file \"" + path + "\": " + ec.message(), kCannotServe);
}

}  // namespace

int main(int argc, char **argv) {
    std::string model, link, stateFile;
    long long type = -1;
    bool takeOverLink = false;
    kvsim::DeviceOptions options;
    int faultCount = -1;  // a fault from the command line lasts unless limited
    long long tcpPort = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char * {
            if (i + 1 >= argc) die(a + " needs a value");
            return argv[++i];
        };
        if (a == "-h" || a == "--help") {
            usage(stdout);
            return 0;
        } else if (a == "--model") {
            model = value();
        } else if (a == "--type") {
            type = number(a, value(), 0, UINT16_MAX);
        } else if (a == "--serial") {
            options.serial = static_cast<uint32_t>(number(a, value(), 0, UINT32_MAX));
        } else if (a == "--link") {
            link = value();
        } else if (a == "--force") {
            takeOverLink = true;
        } else if (a == "--tcp") {
            tcpPort = number(a, value(), 0, 65535);
        } else if (a == "--state-file") {
            stateFile = value();
        } else if (a == "--header") {
            options.header = headerVariant(value());
        } else if (a == "--fault") {
            options.fault = fault(value());
        } else if (a == "--fault-count") {
            faultCount = static_cast<int>(number(a, value(), 0, INT_MAX));
        } else if (a == "--fault-after") {
            options.faultAfter = static_cast<int>(number(a, value(), 0, INT_MAX));
        } else if (a == "--eeprom-stuck-busy") {
            options.eepromStuckBusy = true;
        } else if (a == "--delay-us") {
            options.replyDelay = std::chrono::microseconds(number(a, value(), 0, INT_MAX));
        } else {
            usage(stderr);
            die("unknown option \"" + a + "\"");
        }
    }
    options.faultCount = faultCount;
    if (takeOverLink && link.empty()) die("--force takes over the link of --link PATH; give --link");
    if (!link.empty() && tcpPort >= 0) die("--link names the pseudo-terminal, which --tcp does not serve");
    if (model.empty() == (type < 0)) {
        usage(stderr);
        die("give exactly one of --model NAME or --type CODE");
    }
    if (!model.empty()) {
        const auto *m = kvmodels::findModelByName(model);
        if (m == nullptr) die("unknown model \"" + model + "\" (see --help)");
        type = m->typeCode;
    }

    std::string error;
    auto device = kvsim::makeDevice(static_cast<uint32_t>(type), options, &error);
    if (!device) die(error);

    // Block the stop signals before the serving thread starts, so that only
    // sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGUSR1);  // state dump, not a stop
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        std::unique_ptr<kvsim::PtyServer> pty;
        std::unique_ptr<kvsim::TcpServer> tcp;
        std::string where;
        if (tcpPort >= 0) {
            tcp = std::make_unique<kvsim::TcpServer>(*device, static_cast<int>(tcpPort));
            where = "socket://127.0.0.1:" + std::to_string(tcp->port());
        } else {
            pty = std::make_unique<kvsim::PtyServer>(*device, link, takeOverLink);
            where = pty->slavePath();
        }
        std::printf("%s\n", pty ? pty->portPath().c_str() : where.c_str());
        std::fflush(stdout);
        std::fprintf(stderr, "kvsim: serving %s (type %lld, serial %u) on %s\n",
                     kvmodels::lookupModel(static_cast<uint32_t>(type)).name, type, options.serial, where.c_str());
        long generation = 0;
        if (!stateFile.empty()) writeStateFile(*device, stateFile, ++generation);
        int sig = 0;
        for (;;) {
            sigwait(&stopSignals, &sig);
            if (sig != SIGUSR1) break;
            if (!stateFile.empty()) writeStateFile(*device, stateFile, ++generation);
        }
        if (pty) pty->stop();
        if (tcp) tcp->stop();
        if (!stateFile.empty()) writeStateFile(*device, stateFile, ++generation);
    } catch (const std::exception &e) {
        die(e.what(), kCannotServe);
    }
    return 0;
}
