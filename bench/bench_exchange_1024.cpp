// kvReadReg of an uncached register against a kvsim process, beside the raw
// floor: one byte written, poll, one byte read on the same pseudo-terminal.
// Then the Python module's readRegister on the same camera, alternating with the
// C call in batches (the port opens for one of them at a time), for the
// per-call overhead of kvcam.
//   bench_exchange_1024 [COUNT]
#include "camctl.h"
#include "exchange_rig.h"

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int kUncachedReg = 12;

// Median microseconds of `count` kvReadReg calls on a camera opened for them.
double cBatch(const std::string &port, int count) {
    void *h = nullptr;
    if (int r = kvOpenCamera(port.c_str(), &h); r != 0) bench::KvsimProcess::fail(kvGetErrorString(r));
    std::vector<double> t;
    for (int i = 0; i < count; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        if (kvReadReg(h, kUncachedReg) < 0) bench::KvsimProcess::fail("kvReadReg failed");
        t.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    kvCloseCamera(h);
    return bench::median(t);
}

// The same through kvcam in a Python process; negative when Python or the module is missing.
double pythonBatch(const std::string &port, int count) {
#ifdef KVCAM_DIR
    const std::string script =
        "import sys, time, statistics; sys.path.insert(0, '" KVCAM_DIR "'); import kvcam\n"
        "cam = kvcam.open('" + port + "'); t = []\n"
        "for i in range(" + std::to_string(count) + "):\n"
        "    t0 = time.perf_counter(); cam.readRegister(" + std::to_string(kUncachedReg) + "); "
        "t.append((time.perf_counter() - t0) * 1e6)\n"
        "cam.close(); print(statistics.median(t))\n";
    const std::string command = "python3 -c \"" + script + "\" 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE *)> p(popen(command.c_str(), "r"), pclose);
    double us = -1;
    if (p && std::fscanf(p.get(), "%lf", &us) == 1) return us;
#else
    (void)port;
    (void)count;
#endif
    return -1;
}

}  // namespace

int main(int argc, char **argv) {
    const int count = bench::countFromArgs(argc, argv, 20000);
    bench::KvsimProcess sim({"--model", "QS-D1024-80-CL-8"});
    // The raw line is opened first: once the library holds the port, only it may open it.
    bench::RawLine raw(sim.port());
    void *h = nullptr;
    if (int r = kvOpenCamera(sim.port().c_str(), &h); r != 0) bench::KvsimProcess::fail(kvGetErrorString(r));
    const unsigned char cmd = kUncachedReg;
    auto result = bench::compare(
        count, 1, false, [&] { return kvReadReg(h, kUncachedReg) >= 0; },
        [&] {
            unsigned char reply = 0;
            return raw.write(&cmd, 1) && raw.read(&reply, 1) == 1;
        });
    kvCloseCamera(h);
    std::printf("1024 family, kvReadReg / raw round trip (medians of %d, separate kvsim process): %.3f (%.1f us / %.1f us)\n",
                count, result.ratio(), result.libUs, result.rawUs);

    std::vector<double> c, py;
    // Short batches, many rounds: both sides see the same machine load.
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
        c.push_back(cBatch(sim.port(), count / kRounds));
        double p = pythonBatch(sim.port(), count / kRounds);
        if (p < 0) {
            std::printf("kvcam: not measured (python3 or the kvcam module missing)\n");
            return 0;
        }
        py.push_back(p);
    }
    const double cUs = bench::median(c), pyUs = bench::median(py);
    std::printf("kvcam readRegister / C kvReadReg (medians, same kvsim process): %.3f (%.1f us / %.1f us; "
                "%.2f us per call)\n",
                pyUs / cUs, pyUs, cUs, pyUs - cUs);
    return 0;
}
