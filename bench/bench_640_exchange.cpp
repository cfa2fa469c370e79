// A 640-family register query ("G 05C 40", which no shadow answers) against a
// kvsim process, beside the raw exchange of the same bytes in the same writes
// (the command text, then its CR on its own, as the protocol sends them), then
// reads until the microcontroller's prompt. Then the Python module's
// readRegister over the 640 library, batch by batch in turns with the C call,
// for the per-call overhead of kvcam.
//   bench_640_exchange [COUNT]
#include "camctl.h"
#include "exchange_rig.h"

#include <cstring>

namespace {

constexpr int kUncachedReg = 0x40;
constexpr char kCommand[] = "G 05C 40";

// The raw side's reply: the echo, the value, the status and the prompt "=>",
// read into a fixed buffer as a plain C loop would.
bool rawQuery(bench::RawLine &raw) {
    const size_t length = std::strlen(kCommand);
    if (!raw.write(kCommand, length) || !raw.write("\r", 1)) return false;
    unsigned char buf[256];
    size_t got = 0;
    while (got < 2 || buf[got - 2] != '=' || buf[got - 1] != '>' || memmem(buf, got, kCommand, length) == nullptr) {
        if (got == sizeof buf) return false;
        size_t n = raw.read(buf + got, sizeof buf - got);
        if (n == 0) return false;
        got += n;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    const int count = bench::countFromArgs(argc, argv, 20000);
    // The bench times exchanges, not their time-outs: a machine that stalls
    // the line for 50 ms must not end the run with a line time-out.
    setenv("CAMCTL_TIMEOUT_SCALE", "20", 0);
    bench::KvsimProcess sim({"--type", "18"});
    bench::RawLine raw(sim.port());
    void *h = nullptr;
    if (int r = kvOpenCamera(sim.port().c_str(), &h); r < 0) bench::KvsimProcess::fail(kvGetErrorString(r));
    auto result = bench::compare(
        count, 9, 20, [&] { return kvReadReg(h, kUncachedReg) >= 0; }, [&] { return rawQuery(raw); });
    bench::report("640 family, register query / raw exchange, separate kvsim process", count, 9, result);
#ifdef FAMILY_LIBRARY_DIR
    // kvcam is made for the 1024 interface: it links four functions that the
    // 640 build lacks. Loaded lazily over the 640 library, its readRegister
    // runs as it would over any camctl; the process leaves its camera to its
    // exit, since close() needs one of the four.
    bench::KvsimProcess pythonSim({"--type", "18"});
    bench::comparePython(h, pythonSim.port(), kUncachedReg, count, {"LD_LIBRARY_PATH=" FAMILY_LIBRARY_DIR},
                         "import os; sys.setdlopenflags(os.RTLD_LAZY)\n", "os._exit(0)\n");
#endif
    kvCloseCamera(h);
    return 0;
}
