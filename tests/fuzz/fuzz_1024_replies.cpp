// The 1024 family's register protocol: fuzzed reply bytes (one per host byte)
// to an open, register access, EEPROM access, every property, window masks and
// LUT transfers in both directions.
#include "camctl.h"
#include "camera1024.h"
#include "comio.h"
#include "fake_port.h"

#include "eeprom1024_image.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace {

// A write reported as done must have been taken byte by byte: each byte answered
// 0x06, or 0x18 and then a status read (0x05) that found the link status clear.
bool acknowledged(const std::vector<kvfuzz::Exchange> &log, std::initializer_list<uint8_t> bytes) {
    size_t i = 0;
    for (uint8_t b : bytes) {
        while (i < log.size() && log[i].host != b) ++i;
        if (i == log.size()) return false;
        int reply = log[i++].firstReply;
        if (reply == 0x06) continue;
        if (reply != 0x18 || i == log.size() || log[i].host != 0x05 || log[i].firstReply != 0x00) return false;
        ++i;
    }
    return true;
}

void conversation() {
    using kvfuzz::call;
    void *h = nullptr;
    call(kvOpenCamera, kvfuzz::kPortName, &h);
    if (h == nullptr) h = call(kvOpenCameraRaw, OpenCom(kvfuzz::kPortName));
    if (h == nullptr) return;
    call(kvReadReg, h, 12);
    kvfuzz::clearExchanges();
    if (call(kvWriteReg, h, 12, 0x21) == 0 && !acknowledged(kvfuzz::exchanges(), {0x4C, 0x81, 0xC2})) {
        std::fprintf(stderr, "register write reported done without the camera taking it\n");
        std::abort();
    }
    call(kvReadEeprom, h, 100);
    call(kvEepromWriteEnable, h, 1);
    call(kvWriteEeprom, h, 100, 0x5A);
    call(kvEepromWriteEnable, h, 0);
    const char *name = nullptr;
    CameraValue v{};
    for (int r = call(kvGetFirstProperty, h, &name, &v); name != nullptr;
         r = call(kvGetNextProperty, h, &name, &v)) {
        (void)r;
        v = CameraValue{};
    }
    int start = 0, end = 0;
    call(kvSetWindowMask, h, 2, 10, 20);
    call(kvReadWindowMask, h, 2, &start, &end);
    // Large enough for any LUT a header can describe (2^15 entries).
    static std::array<unsigned char, size_t{1} << 16> lut;
    lut.fill(0x5A);
    call(kvWriteLUT, h, 0x80, lut.data());
    call(kvReadLUT, h, 1, lut.data());
    call(kvResetCamera, h);
    call(kvCloseCamera, h);
}

}  // namespace

// With FUZZ_RECORD=FILE, writes the replies of a simulated camera to this
// conversation as a seed input and ends.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (const char *path = std::getenv("FUZZ_RECORD")) {
        // No time passes on the fake port: the camera is never busy.
        kvsim::Camera1024Options options;
        options.eepromBusyTime = std::chrono::microseconds(0);
        options.resetBusyTime = std::chrono::microseconds(0);
        kvsim::Camera1024 camera(10, options);
        // Its header tells of a LUT of 32 entries in two slots: both LUT
        // transfers run to the end (two blocks of 16 written) in a seed of a
        // few thousand bytes, not the 20,000 that the real 1024 entries take.
        // Every input costs the fuzzer time in proportion to its length.
        kvsim::HeaderValues header = camera.headerValues();
        header.lutFlags = 0x25;
        camera.setEepromImage(kvsim::buildEeprom1024(header, kvsim::HeaderVariant::Current));
        camera.powerOn();
        kvfuzz::startRecording(camera, kvfuzz::Pacing::PerByte);
        conversation();
        kvfuzz::writeRecording(path);
        // The host's side too, to find where a regression input must differ.
        if (const char *hostPath = std::getenv("FUZZ_RECORD_HOST")) {
            std::FILE *h = std::fopen(hostPath, "wb");
            for (const auto &e : kvfuzz::exchanges()) std::fputc(e.host, h);
            std::fclose(h);
        }
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    kvfuzz::loadReplies(data, size, kvfuzz::Pacing::PerByte);
    conversation();
    return 0;
}
