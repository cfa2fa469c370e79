// Time and serial exchanges of the long EEPROM and LUT operations on a
// simulated 1024 x 1024 camera with a LUT (type 10), each against its protocol
// minimum: its exchanges times one raw round trip over the same pseudo-terminal.
//   exchanges    host bytes sent per call (each answered by one byte)
//   min_ms       exchanges × raw round trip, the floor the link allows
//   vs_min       measured time ÷ min_ms, measured in the same run
// The simulated EEPROM is never busy and a reset ends at once, so the ratio
// shows the library's own overhead (sleeps, retries), not the camera's. The
// raw round trip is measured on the camera's own port right before and after
// every call, so that a busy machine slows both sides of the ratio alike.
#include "camctl.h"
#include "camera1024.h"
#include "comio.h"
#include "context.h"
#include "pty_server.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

kvsim::Camera1024Options fastCamera() {
    kvsim::Camera1024Options o;
    o.eepromBusyTime = std::chrono::microseconds(0);
    o.resetBusyTime = std::chrono::microseconds(0);
    return o;
}

struct Rig {
    kvsim::Camera1024 camera{10, fastCamera()};
    kvsim::PtyServer server{camera};
    void *handle = nullptr;

    Rig() {
        int r = kvOpenCamera(server.slavePath().c_str(), &handle);
        if (r < 0) {
            std::fprintf(stderr, "cannot open the simulated camera: %s\n", kvGetErrorString(r));
            std::exit(1);
        }
    }
    ~Rig() {
        if (handle) kvCloseCamera(handle);
    }

    // Seconds per exchange for one register read byte and its answer, sent
    // straight through comio on the camera's port, bypassing the library.
    double roundTrip(int rounds) {
        int port = camctl::context(handle)->port;
        unsigned char reg = 33, reply = 0;
        auto start = Clock::now();
        for (int i = 0; i < rounds; ++i) {
            if (WriteCom(port, &reg, 1) != 1 || ReadComWait(port, &reply, 1, 200) != 1) {
                std::fprintf(stderr, "raw round trip failed\n");
                std::exit(1);
            }
        }
        return std::chrono::duration<double>(Clock::now() - start).count() / rounds;
    }

    static Rig &get() {
        static Rig rig;
        return rig;
    }
};

// Runs `op` once per iteration and reports its exchanges and its time against
// the protocol minimum.
template <typename Op>
void againstMinimum(benchmark::State &state, Op op) {
    constexpr int kRawRounds = 500;
    Rig &rig = Rig::get();
    double seconds = 0, minimum = 0, roundTrips = 0;
    uint64_t exchanges = 0;
    for (auto _ : state) {
        state.PauseTiming();
        double before = rig.roundTrip(kRawRounds);
        rig.camera.resetCounters();
        state.ResumeTiming();
        auto start = Clock::now();
        int r = op(rig.handle);
        double took = std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        uint64_t n = rig.camera.exchanges();
        double rt = (before + rig.roundTrip(kRawRounds)) / 2;
        state.ResumeTiming();
        if (r < 0) {
            state.SkipWithError(kvGetErrorString(r));
            return;
        }
        seconds += took;
        exchanges += n;
        minimum += static_cast<double>(n) * rt;
        roundTrips += rt;
    }
    double n = static_cast<double>(state.iterations());
    state.counters["exchanges"] = static_cast<double>(exchanges) / n;
    state.counters["roundtrip_us"] = roundTrips / n * 1e6;
    state.counters["min_ms"] = minimum / n * 1e3;
    state.counters["vs_min"] = seconds / minimum;
}

void BM_SaveConfig(benchmark::State &state) { againstMinimum(state, [](void *h) { return kvSaveConfig(h); }); }

void BM_RestoreDefault(benchmark::State &state) {
    againstMinimum(state, [](void *h) { return kvRestoreDefault(h); });
}

void BM_WriteLUTToRAM(benchmark::State &state) {
    static std::vector<unsigned char> lut = [] {
        std::vector<unsigned char> v(1024);
        for (size_t k = 0; k < v.size(); ++k) v[k] = static_cast<unsigned char>(k / 4);
        return v;
    }();
    againstMinimum(state, [](void *h) { return kvWriteLUT(h, 0x80, lut.data()); });
}

BENCHMARK(BM_SaveConfig)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_RestoreDefault)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_WriteLUTToRAM)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
