// Commands and time of opening a simulated 640-family camera and of a cached
// exposure read, each against one command round trip over the same
// pseudo-terminal, measured in the same run.
//   commands     command lines the PIC received per call
//   resyncs      bare CRs sent to find the prompt again, per call
//   round_trips  measured time ÷ one "V" command round trip
// The open is dominated by its fixed waits: the drain (50 ms of silence) and
// the first sync, which finds no prompt after the drain and resynchronises.
#include "camctl.h"
#include "comio.h"
#include "pic640.h"
#include "pty_server.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct Rig {
    kvsim::Pic640 pic{18};
    kvsim::PtyServer server{pic};
    double roundTripSeconds = measureRoundTrip();

    // "V" and its CR, read until the prompt that ends the answer, averaged.
    double measureRoundTrip() {
        int port = OpenCom(server.slavePath().c_str());
        if (port < 0) {
            std::fprintf(stderr, "cannot open %s\n", server.slavePath().c_str());
            std::exit(1);
        }
        constexpr int kRounds = 200;
        auto start = Clock::now();
        for (int i = 0; i < kRounds; ++i) {
            if (WriteCom(port, "V\r", 2) != 2) std::exit(1);
            std::string got;
            char c = 0;
            while (got.size() < 2 || got.compare(got.size() - 2, 2, "=>") != 0) {
                if (ReadComWait(port, &c, 1, 200) != 1) {
                    std::fprintf(stderr, "raw round trip failed\n");
                    std::exit(1);
                }
                got.push_back(c);
            }
        }
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        CloseCom(port);
        pic.clearLog();
        return seconds / kRounds;
    }

    static Rig &get() {
        static Rig rig;
        return rig;
    }
};

void report(benchmark::State &state, Rig &rig, double seconds, size_t commands, int resyncs) {
    auto n = static_cast<double>(state.iterations());
    state.counters["commands"] = static_cast<double>(commands) / n;
    state.counters["resyncs"] = resyncs / n;
    state.counters["round_trips"] = seconds / n / rig.roundTripSeconds;
}

void BM_OpenCamera(benchmark::State &state) {
    Rig &rig = Rig::get();
    rig.pic.clearLog();
    double seconds = 0;
    for (auto _ : state) {
        void *h = nullptr;
        auto start = Clock::now();
        int r = kvOpenCamera(rig.server.slavePath().c_str(), &h);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (r != 0) {
            state.SkipWithError(kvGetErrorString(r));
            break;
        }
        kvCloseCamera(h);
    }
    report(state, rig, seconds, rig.pic.commandLog().size(), rig.pic.emptyLines());
}
BENCHMARK(BM_OpenCamera)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_CachedReadExposureTime(benchmark::State &state) {
    Rig &rig = Rig::get();
    void *h = nullptr;
    if (int r = kvOpenCamera(rig.server.slavePath().c_str(), &h); r != 0) {
        state.SkipWithError(kvGetErrorString(r));
        return;
    }
    kvReadExposureTime(h);  // fills the cache
    rig.pic.clearLog();
    double seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(kvReadExposureTime(h));
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    report(state, rig, seconds, rig.pic.commandLog().size(), rig.pic.emptyLines());
    kvCloseCamera(h);
}
BENCHMARK(BM_CachedReadExposureTime)->Unit(benchmark::kNanosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
