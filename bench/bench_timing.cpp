// Serial exchanges spent by each timing, window, mask and characteristic
// function on a simulated 1024 x 1024 camera (type 10). For every function:
//   first    exchanges of the first call after opening (register cache cold),
//   per_call exchanges per call in the loop (cache warm),
//   warm_vs_cold per_call ÷ first, measured in the same run.
// Every host byte is one exchange: a register read costs 1, a write 3.
#include "camctl.h"
#include "camera1024.h"
#include "pty_server.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

struct Rig {
    kvsim::Camera1024 camera{10};
    kvsim::PtyServer server{camera};
    void *handle = nullptr;

    Rig() { open(); }
    ~Rig() {
        if (handle) kvCloseCamera(handle);
    }
    void open() {
        int r = kvOpenCamera(server.slavePath().c_str(), &handle);
        if (r < 0) {
            std::fprintf(stderr, "cannot open the simulated camera: %s\n", kvGetErrorString(r));
            std::exit(1);
        }
    }
    // A fresh handle: the register cache starts cold.
    void reopen() {
        kvCloseCamera(handle);
        handle = nullptr;
        open();
    }
    static Rig &get() {
        static Rig rig;
        return rig;
    }
};

using Call = std::function<void(void *)>;

void counted(benchmark::State &state, const Call &call) {
    Rig &rig = Rig::get();
    rig.reopen();
    uint64_t before = rig.camera.exchanges();
    call(rig.handle);
    const double first = static_cast<double>(rig.camera.exchanges() - before);

    before = rig.camera.exchanges();
    for (auto _ : state) call(rig.handle);
    const double perCall =
        static_cast<double>(rig.camera.exchanges() - before) / static_cast<double>(state.iterations());
    state.counters["first"] = first;
    state.counters["per_call"] = perCall;
    state.counters["warm_vs_cold"] = first > 0 ? perCall / first : 0.0;
}

// Times that need no frame change on the factory settings (frame 0x180000
// ticks of 50 ns, about 78 ms; full-sensor readout about 27 ms).
constexpr float kShortExposure = 0.001f;
constexpr float kLongFrame = 0.080f;

int gSink;
float gFloatSink;
void keep(int r) { benchmark::DoNotOptimize(gSink = r); }
void keepf(float r) { benchmark::DoNotOptimize(gFloatSink = r); }

#define COUNT(name, ...) BENCHMARK_CAPTURE(counted, name, [](void *h) { __VA_ARGS__; })->Iterations(20)

// Timing
COUNT(kvSetExposureTime, keep(kvSetExposureTime(h, kShortExposure)));
COUNT(kvSetExposureTime_raisingFrame, {
    keep(kvSetFrameTime(h, kLongFrame));
    keep(kvSetExposureTime(h, 0.2f));
});
COUNT(kvReadExposureTime, keepf(kvReadExposureTime(h)));
COUNT(kvSetFrameTime, keep(kvSetFrameTime(h, kLongFrame)));
COUNT(kvReadFrameTime, keepf(kvReadFrameTime(h)));
COUNT(kvCalcReadoutDelay, keepf(kvCalcReadoutDelay(h, 1024, 1024)));
COUNT(kvSetLinePause, keep(kvSetLinePause(h, 8)));
COUNT(kvReadLinePause, keep(kvReadLinePause(h)));
COUNT(kvSetFlag, keep(kvSetFlag(h, 12, 2, 0)));
COUNT(kvReadFlag, keep(kvReadFlag(h, 12, 2)));
COUNT(kvSetSync, keep(kvSetSync(h, 0)));
COUNT(kvReadSync, keep(kvReadSync(h)));
COUNT(kvSetCFR, keep(kvSetCFR(h, 0)));
COUNT(kvReadCFR, keep(kvReadCFR(h)));
COUNT(kvSetFlipImage, keep(kvSetFlipImage(h, 0)));
COUNT(kvReadFlipImage, keep(kvReadFlipImage(h)));
COUNT(kvSetCLKSrc, keep(kvSetCLKSrc(h, 0)));
COUNT(kvReadCLKSrc, keep(kvReadCLKSrc(h)));
COUNT(kvSetGain, keep(kvSetGain(h, 0)));
COUNT(kvReadGain, keep(kvReadGain(h)));
COUNT(kvSetLVDSClkInv, keep(kvSetLVDSClkInv(h, 0)));
COUNT(kvReadLVDSClkInv, keep(kvReadLVDSClkInv(h)));

// Window and masks
COUNT(kvSetWOI, {
    WOI w{0, 0, 1024, 1024};
    keep(kvSetWOI(h, &w));
});
COUNT(kvReadWOI, {
    WOI w;
    keep(kvReadWOI(h, &w));
});
COUNT(kvSetROI, keep(kvSetROI(h, 0, 0, 1023, 1023)));
COUNT(kvReadROI, {
    int a, b, c, d;
    keep(kvReadROI(h, &a, &b, &c, &d));
});
COUNT(kvSetWindowMask, keep(kvSetWindowMask(h, 3, 100, 899)));
COUNT(kvReadWindowMask, {
    int s, e;
    keep(kvReadWindowMask(h, 3, &s, &e));
});

// Characteristics and voltages
COUNT(kvSetDAC, keep(kvSetDAC(h, 4, 0x8000)));
COUNT(kvReadDACDefaults, keep(kvReadDACDefaults(h, 4)));
COUNT(kvSetVurIza, keep(kvSetVurIza(h, 0x8000)));
COUNT(kvReadVurIza, keep(kvReadVurIza(h)));
COUNT(kvSetVurIza2, keep(kvSetVurIza2(h, 0x8000, 0x6000, 50.0f)));
COUNT(kvSetVurIza2Ex, keep(kvSetVurIza2Ex(h, 0x8000, 0x6000, 0.001f, 50.0f)));
COUNT(kvReadVurIza2, {
    int a, b;
    float c;
    keep(kvReadVurIza2(h, &a, &b, &c));
});
COUNT(kvSetSkim, keep(kvSetSkim(h, 0)));
COUNT(kvReadSkim, keep(kvReadSkim(h)));
COUNT(kvSetBitMode, keep(kvSetBitMode(h, 0)));
COUNT(kvReadBitMode, keep(kvReadBitMode(h)));
COUNT(kvSetADCResolution, keep(kvSetADCResolution(h, 8)));
COUNT(kvReadADCResolution, keep(kvReadADCResolution(h)));
COUNT(kvSetLUT, keep(kvSetLUT(h, 0)));

}  // namespace

BENCHMARK_MAIN();
