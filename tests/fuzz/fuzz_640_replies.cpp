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
    using kvfuzz::call;
    void *h = nullptr;
    call(kvOpenCamera, kvfuzz::kPortName, &h);
    if (h == nullptr) h = call(kvOpenCameraRaw, OpenCom(kvfuzz::kPortName));
    if (h == nullptr) return;
    call(kvReadReg, h, 0x0A);
    call(kvWriteReg, h, 0x0A, 0x1F4);
    call(kvWriteReg, h, 0x81, 1);
    call(kvReadReg, h, 0x81);
    call(kvReadEeprom, h, 5);
    call(kvWriteEeprom, h, 4, 0xAB);
    CameraValue v{};
    call(kvGetProperty, h, "PICFirmwareVersion", &v);
    call(kvGetProperty, h, "VBlank", &v);
    WOI w{};
    call(kvReadWOI, h, &w);
    call(kvSetExposureTime, h, 0.01f);
    call(kvReadExposureTime, h);
    call(kvSaveConfig, h);
    call(kvResetCamera, h);
    call(kvCloseCamera, h);
}

}  // namespace

// With FUZZ_RECORD=FILE, writes the replies of a simulated camera to this
// conversation as a seed input and ends.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (const char *path = std::getenv("FUZZ_RECORD")) {
        kvsim::Pic640 pic(18);
        kvfuzz::startRecording(pic, kvfuzz::Pacing::PerLine);
        conversation();
        kvfuzz::writeRecording(path);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    kvfuzz::loadReplies(data, size, kvfuzz::Pacing::PerLine);
    conversation();
    return 0;
}
