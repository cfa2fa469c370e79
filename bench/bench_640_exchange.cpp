// A 640-family register query ("G 05C 40", which no shadow answers) against a
// kvsim process, beside the raw exchange of the same bytes in the same writes
// (the command text, then its CR on its own, as the protocol sends them), then
// reads until the microcontroller's prompt.
//   bench_640_exchange [COUNT]
#include "camctl.h"
#include "exchange_rig.h"

#include <cstring>

int main(int argc, char **argv) {
    const int count = bench::countFromArgs(argc, argv, 5000);
    bench::KvsimProcess sim({"--type", "18"});
    bench::RawLine raw(sim.port());
    void *h = nullptr;
    if (int r = kvOpenCamera(sim.port().c_str(), &h); r < 0) bench::KvsimProcess::fail(kvGetErrorString(r));
    constexpr int kUncachedReg = 0x40;
    const char command[] = "G 05C 40";
    auto result = bench::compare(
        count, 20, true, [&] { return kvReadReg(h, kUncachedReg) >= 0; },
        [&] {
            if (!raw.write(command, std::strlen(command)) || !raw.write("\r", 1)) return false;
            // The reply is the echo, the value, the status and the prompt "=>"; a
            // prompt before the echo is the one the library left unread.
            unsigned char buf[256];
            std::string got;
            while (got.find("G 05C 40") == std::string::npos || got.size() < 2 ||
                   got.compare(got.size() - 2, 2, "=>") != 0) {
                size_t n = raw.read(buf, sizeof buf);
                if (n == 0) return false;
                got.append(reinterpret_cast<char *>(buf), n);
            }
            return true;
        });
    kvCloseCamera(h);
    std::printf("640 family, register query / raw exchange (medians of %d, separate kvsim process): %.3f (%.1f us / %.1f us)\n",
                count, result.ratio(), result.libUs, result.rawUs);
    return 0;
}
