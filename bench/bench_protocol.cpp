// Cost of the register protocol layer over a simulated camera on a pty:
//   raw_round_trip   one read byte out and its reply back, straight through comio;
//   kvReadReg        the library's read of an uncached register (same exchange);
//   interleaved      the two alternating, each timed alone (medians);
//   open             kvOpenCamera, with the serial exchanges it spends.
// After the run it prints kvReadReg ÷ raw round trip from the same run; the aim
// is a library overhead under 20 %.
#include "camctl.h"
#include "camera1024.h"
#include "comio.h"
#include "context.h"
#include "pty_server.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// One simulated type-10 camera on a pty, with one library handle to it, shared by the raw, read
// and interleaved benchmarks. A failed open ends the process, since none of those benchmarks could
// run without it.
struct Rig {
    kvsim::Camera1024 camera{10};
    kvsim::PtyServer server{camera};
    void *handle = nullptr;

    Rig() {
        int r = kvOpenCamera(server.slavePath().c_str(), &handle);
        if (r != 0) {
            std::fprintf(stderr, "cannot open the simulated camera: %s\n", kvGetErrorString(r));
            std::exit(1);
        }
    }
    ~Rig() { kvCloseCamera(handle); }
};

// This is a function-local static, so the camera and its pty are built only when a benchmark first
// asks for them, and they are torn down at exit after every run.
Rig &rig() {
    static Rig r;
    return r;
}

constexpr int kUncachedReg = 12;

void BM_RawRoundTrip(benchmark::State &state) {
    // The raw side writes to the library's own port descriptor, taken from the handle's context,
    // so both paths use the same open line.
    const int port = camctl::context(rig().handle)->port;
    const unsigned char cmd = kUncachedReg;
    unsigned char reply = 0;
    for (auto _ : state) {
        // A short write, or a reply that does not arrive within the wait, stops the benchmark with
        // an error rather than timing a stall.
        if (WriteCom(port, &cmd, 1) != 1 || ReadComWait(port, &reply, 1, 100) != 1) {
            state.SkipWithError("raw exchange failed");
            break;
        }
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_RawRoundTrip)->UseRealTime();

void BM_ReadReg(benchmark::State &state) {
    void *h = rig().handle;
    for (auto _ : state) {
        // A negative value is an error code, and it goes to kvGetErrorString for the message.
        int v = kvReadReg(h, kUncachedReg);
        if (v < 0) {
            state.SkipWithError(kvGetErrorString(v));
            break;
        }
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_ReadReg)->UseRealTime();

// Raw and library exchanges in alternation, each timed on its own, so that both
// see the same machine load; the medians give the ratio.
void BM_Interleaved(benchmark::State &state) {
    using Clock = std::chrono::steady_clock;
    void *h = rig().handle;
    const int port = camctl::context(h)->port;
    const unsigned char cmd = kUncachedReg;
    std::vector<double> raw, lib;
    for (auto _ : state) {
        unsigned char reply = 0;
        auto t0 = Clock::now();
        // If the raw exchange fails, the `&&` below skips kvReadReg and `ok` stays false.
        bool ok = WriteCom(port, &cmd, 1) == 1 && ReadComWait(port, &reply, 1, 100) == 1;
        auto t1 = Clock::now();
        ok = ok && kvReadReg(h, kUncachedReg) >= 0;
        auto t2 = Clock::now();
        if (!ok) {
            state.SkipWithError("exchange failed");
            break;
        }
        raw.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        lib.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    // If the first iteration failed there are no samples, and median would index an empty vector.
    if (raw.empty()) return;
    // nth_element reorders the samples in place and picks the upper median for even sizes. For
    // example, with 4 samples it returns index 2, the third smallest.
    auto median = [](std::vector<double> &v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double r = median(raw), l = median(lib);
    state.counters["raw_us"] = r;
    state.counters["lib_us"] = l;
    state.counters["ratio"] = l / r;
}
BENCHMARK(BM_Interleaved)->UseRealTime();

void BM_OpenCamera(benchmark::State &state) {
    // The benchmark uses its own simulator, so opening and closing never touches the shared
    // handle. The counter is overwritten on each iteration, so it reports the exchanges of the
    // last open only.
    kvsim::Camera1024 camera(10);
    kvsim::PtyServer server(camera);
    uint64_t exchanges = 0;
    for (auto _ : state) {
        void *h = nullptr;
        const uint64_t before = camera.exchanges();
        int r = kvOpenCamera(server.slavePath().c_str(), &h);
        exchanges = camera.exchanges() - before;
        if (r != 0) {
            state.SkipWithError(kvGetErrorString(r));
            break;
        }
        kvCloseCamera(h);
    }
    state.counters["exchanges"] = static_cast<double>(exchanges);
}
BENCHMARK(BM_OpenCamera)->UseRealTime()->Unit(benchmark::kMillisecond);

// Keeps each run's real time per iteration (ns) and its counters.
class Collector : public benchmark::ConsoleReporter {
public:
    // Runs that failed are left out, so the summary never reads their times. Each counter is
    // stored under "benchmark name/counter name".
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const auto &r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.benchmark_name();
            // The adjusted time is in the run's own unit and is scaled to nanoseconds here. For
            // example, 2.5 from BM_OpenCamera, which runs in milliseconds, becomes 2.5e6 ns.
            nsPerIteration[name] = r.GetAdjustedRealTime() * multiplierToNs(r.time_unit);
            for (const auto &[k, c] : r.counters) counters[name + "/" + k] = c.value;
        }
        // The runs are still passed on, so the usual console table is printed.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nsPerIteration;
    std::map<std::string, double> counters;

private:
    static double multiplierToNs(benchmark::TimeUnit u) {
        switch (u) {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        default: return 1.0;
        }
    }
};

// This returns the value of the first key, in map order, that starts with `prefix`. The prefix
// match is needed because UseRealTime adds "/real_time" to the names. It returns -1 when no key
// matches, and the callers' checks then print nothing for it.
double find(const std::map<std::string, double> &m, const std::string &prefix) {
    for (const auto &[k, v] : m)
        if (k.rfind(prefix, 0) == 0) return v;
    return -1.0;
}

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const double raw = find(collector.nsPerIteration, "BM_RawRoundTrip");
    const double lib = find(collector.nsPerIteration, "BM_ReadReg");
    const double opens = find(collector.counters, "BM_OpenCamera");
    // Counter keys are the benchmark name with its "/real_time" suffix, then the counter name.
    const double rawMedian = find(collector.counters, "BM_Interleaved/real_time/raw_us");
    const double libMedian = find(collector.counters, "BM_Interleaved/real_time/lib_us");
    std::printf("\n");
    if (raw > 0 && lib > 0)
        std::printf("kvReadReg / raw round trip, means of separate runs: %.3f (%.1f us / %.1f us)\n", lib / raw,
                    lib / 1e3, raw / 1e3);
    // The percentage comes from the ratio. For example, medians of 12 us for the library and 10 us
    // for raw give a ratio of 1.200 and "library adds 20.0 %".
    if (rawMedian > 0 && libMedian > 0)
        std::printf("kvReadReg / raw round trip, medians interleaved:    %.3f (%.1f us / %.1f us; library adds %.1f %%)\n",
                    libMedian / rawMedian, libMedian, rawMedian, (libMedian / rawMedian - 1.0) * 100.0);
    // The test is `>= 0` rather than `> 0`, so a count of zero exchanges is still printed.
    if (opens >= 0) std::printf("serial exchanges of kvOpenCamera: %.0f\n", opens);
    benchmark::Shutdown();
    return 0;
}
