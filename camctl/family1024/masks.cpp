// Window masks: the 16 line ranges of the multiple-region readout, each held
// as four bytes spread over mask banks 1 to 4 of registers 48..63.
#include "context.h"
#include "register_words.h"

#include <algorithm>

using namespace camctl::f1024;

namespace {

constexpr int kMaskCount = 16;
constexpr int kMultiRegionBit = 3;  // register 12
constexpr int kUnusedMask = 0xFFFF;
constexpr int kMaskLimit = 0x3FF;  // end + 1 in 10 bits

// Clears the multiple-region bit of register 12 for the duration of a mask
// access and puts it back afterwards; the camera must not read masks that are
// half written.
class MultiRegionPause {
public:
    explicit MultiRegionPause(void *handle) : handle_(handle) {
        mode_ = kvReadReg(handle_, kRegReadoutMode);
        if (mode_ >= 0 && (mode_ & bitMask(kMultiRegionBit)))
            error_ = kvWriteReg(handle_, kRegReadoutMode, mode_ & ~bitMask(kMultiRegionBit));
    }
    // Error of the read or the clearing write, 0 when paused.
    int error() const { return mode_ < 0 ? mode_ : error_; }
    // Restores the bit; 0 or the error of the write.
    int restore() {
        if (error() < 0 || !(mode_ & bitMask(kMultiRegionBit)) || restored_) return 0;
        restored_ = true;
        return kvWriteReg(handle_, kRegReadoutMode, mode_);
    }
    ~MultiRegionPause() { restore(); }

private:
    void *handle_;
    int mode_ = 0;
    int error_ = 0;
    bool restored_ = false;
};

// A mask of lines start..end must lie on the sensor, and end + 1 must fit the
// 10 bits of banks 3 and 4 (1023 would wrap to 0 and read back as -1).
bool onSensor(const camctl::CameraContext &ctx, int start, int end) {
    int lines = ctx.sensorHeight > 0 ? std::min(ctx.sensorHeight, kMaskLimit) : kMaskLimit;
    return start >= 0 && start <= end && end < lines;
}

int writeBankByte(void *handle, int bank, int index, int value) {
    int r = kvWriteReg(handle, kRegMaskBank, bank);
    if (r < 0) return r;
    return kvWriteReg(handle, kRegMaskBase + index, value);
}

int readBankByte(void *handle, int bank, int index) {
    int r = kvWriteReg(handle, kRegMaskBank, bank);
    if (r < 0) return r;
    return kvReadReg(handle, kRegMaskBase + index);
}

}  // namespace

extern "C" {

int kvSetWindowMask(void *handle, int index, int start, int end) {
    if (index < 0 || index >= kMaskCount) return KV_ERR_INVALID_VALUE;
    if (!(start == 0 && end == 0) && !onSensor(*camctl::context(handle), start, end)) return KV_ERR_INVALID_VALUE;
    MultiRegionPause pause(handle);
    if (pause.error() < 0) return pause.error();
    if (start == 0 && end == 0) start = end = kUnusedMask;
    const unsigned s = static_cast<unsigned>(start);
    const unsigned e1 = static_cast<unsigned>(end) + 1;
    const int bytes[4] = {static_cast<int>(s & 0xFF), static_cast<int>((s >> 8) & 3),
                          static_cast<int>(e1 & 0xFF), static_cast<int>((e1 >> 8) & 3)};
    for (int bank = 1; bank <= 4; ++bank) {
        int r = writeBankByte(handle, bank, index, bytes[bank - 1]);
        if (r < 0) return r;
    }
    return pause.restore();
}

int kvReadWindowMask(void *handle, int index, int *start, int *end) {
    if (index < 0 || index >= kMaskCount || !start || !end) return KV_ERR_INVALID_VALUE;
    MultiRegionPause pause(handle);
    if (pause.error() < 0) return pause.error();
    int bytes[4];
    for (int bank = 1; bank <= 4; ++bank) {
        int v = readBankByte(handle, bank, index);
        if (v < 0) return v;
        bytes[bank - 1] = v;
    }
    *start = bytes[0] | (bytes[1] & 3) << 8;
    *end = (bytes[2] | (bytes[3] & 3) << 8) - 1;
    return pause.restore();
}

}  // extern "C"
