// The 640 family's reply reading: fuzzed microcontroller replies (LF-separated
// chunks, one per command line the host ends) to an open, register and EEPROM
// reads and writes, the firmware version, the timing, a save and a reset.
#include "camctl.h"
#include "comio.h"
#include "fake_port.h"
#include "pic640.h"

#include <cstdio>
#include <cstdlib>

namespace {

void conversation() {
    void *h = nullptr;
    kvOpenCamera(kvfuzz::kPortName, &h);
    if (h == nullptr) h = kvOpenCameraRaw(OpenCom(kvfuzz::kPortName));
    if (h == nullptr) return;
    kvReadReg(h, 0x0A);
    kvWriteReg(h, 0x0A, 0x1F4);
    kvWriteReg(h, 0x81, 1);
    kvReadReg(h, 0x81);
    kvReadEeprom(h, 5);
    kvWriteEeprom(h, 4, 0xAB);
    CameraValue v{};
    kvGetProperty(h, "PICFirmwareVersion", &v);
    kvGetProperty(h, "VBlank", &v);
    WOI w{};
    kvReadWOI(h, &w);
    kvSetExposureTime(h, 0.01f);
    kvReadExposureTime(h);
    kvSaveConfig(h);
    kvResetCamera(h);
    kvCloseCamera(h);
}

}  // namespace

// With FUZZ_RECORD=FILE, writes the replies of a simulated camera to this
// conversation as a seed input and ends.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (const char *path = std::getenv("FUZZ_RECORD")) {
        kvsim::Pic640 pic(18);
        kvfuzz::startRecording(pic, kvfuzz::Pacing::PerLine);
        conversation();
        std::string input = kvfuzz::recordedInput();
        std::FILE *f = std::fopen(path, "wb");
        if (f == nullptr || std::fwrite(input.data(), 1, input.size(), f) != input.size()) std::exit(1);
        std::fclose(f);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    kvfuzz::loadReplies(data, size, kvfuzz::Pacing::PerLine);
    conversation();
    return 0;
}
