// The simulator's input side: fuzzed host bytes into both camera models. The
// first byte picks the 1024-family model; the rest goes to it and to a 640
// microcontroller alike.
#include "camera1024.h"
#include "model_table.h"
#include "pic640.h"

#include <vector>

namespace {

class Discard : public kvsim::Output {
public:
    void send(std::span<const uint8_t> bytes) override { count += bytes.size(); }
    size_t count = 0;
};

std::vector<uint32_t> models1024() {
    std::vector<uint32_t> codes;
    for (const auto &m : kvmodels::modelTable())
        if (m.typeCode != 0 && !kvmodels::isFamily640(m)) codes.push_back(m.typeCode);
    return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::vector<uint32_t> codes = models1024();
    if (size == 0) return 0;
    kvsim::Camera1024Options options;
    // No time passes between host bytes here: a busy EEPROM or reset stays busy.
    kvsim::Camera1024 camera(codes[data[0] % codes.size()], options);
    kvsim::Pic640 pic(18);
    Discard out;
    for (size_t i = 1; i < size; ++i) {
        camera.receive(data[i], out);
        pic.receive(data[i], out);
    }
    return 0;
}
