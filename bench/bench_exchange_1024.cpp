// kvReadReg of an uncached register against a kvsim process, beside the raw
// floor: one byte written, poll, one byte read on the same pseudo-terminal.
// Then the Python module's readRegister, batch by batch in turns with the C
// call, for the per-call overhead of kvcam.
//   bench_exchange_1024 [COUNT]
#include "camctl.h"
#include "exchange_rig.h"

namespace {

constexpr int kUncachedReg = 12;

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
        count, 9, 1, [&] { return kvReadReg(h, kUncachedReg) >= 0; },
        [&] {
            unsigned char reply = 0;
            return raw.write(&cmd, 1) && raw.read(&reply, 1) == 1;
        });
    bench::report("1024 family, kvReadReg / raw round trip, separate kvsim process", count, 9, result);
    bench::KvsimProcess pythonSim({"--model", "QS-D1024-80-CL-8"});
    bench::comparePython(h, pythonSim.port(), kUncachedReg, count, {}, "", "cam.close()\n");
    kvCloseCamera(h);
    return 0;
}
