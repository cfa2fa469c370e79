// kvReadReg of an uncached register against a kvsim process, beside the raw
// floor: one byte written, poll, one byte read on the same pseudo-terminal.
//   bench_exchange_1024 [COUNT]
#include "camctl.h"
#include "exchange_rig.h"

int main(int argc, char **argv) {
    const int count = bench::countFromArgs(argc, argv, 20000);
    bench::KvsimProcess sim({"--model", "QS-D1024-80-CL-8"});
    // The raw line is opened first: once the library holds the port, only it may open it.
    bench::RawLine raw(sim.port());
    void *h = nullptr;
    if (int r = kvOpenCamera(sim.port().c_str(), &h); r != 0) bench::KvsimProcess::fail(kvGetErrorString(r));
    constexpr int kUncachedReg = 12;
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
    return 0;
}
