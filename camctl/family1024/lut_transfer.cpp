// Moving whole LUTs between the host and the camera: the live LUT memory
// (register 6 bit 0 opens it; index in registers 9/10, data in register 8) or
// a stored slot in the second memory that bank mode reaches.
#include "bank_mode.h"
#include "context.h"
#include "eeprom_write_scope.h"

namespace camctl {
namespace {

constexpr int kControlReg = 6;
constexpr int kLUTOpen = 0x01;
constexpr int kDataReg = 8;
constexpr int kIndexLowReg = 9;
constexpr int kIndexHighReg = 10;
constexpr int kLiveBit = 0x80;
constexpr int kBlock = 16;

struct LUTGeometry {
    unsigned length = 0;  // entries of one byte
    unsigned slots = 0;   // stored tables
};

// LUT length and slot count from the LUTFlags property.
int readGeometry(void *handle, LUTGeometry *g) {
    CameraValue v{};
    int r = kvGetProperty(handle, "LUTFlags", &v);
    if (r != 0) return r < 0 ? r : KV_ERR_UNSUPPORTED;
    g->length = 1u << (v.value.u & 0x0F);
    g->slots = (v.value.u >> 4) & 0x0F;
    // A camera without a LUT reports 0: there is nothing to transfer.
    return (v.value.u & 0x0F) == 0 ? KV_ERR_UNSUPPORTED : 0;
}

// First second-memory address of a stored slot; any slot number wraps around
// the slots the camera has.
int slotBase(int which, const LUTGeometry &g, unsigned *base) {
    if (g.slots == 0) return KV_ERR_UNSUPPORTED;
    *base = (static_cast<unsigned>(which) % g.slots) * g.length;
    return 0;
}

int selectEntry(void *handle, unsigned k) {
    int r = kvWriteReg(handle, kIndexLowReg, static_cast<int>(k & 0xFF));
    if (r < 0) return r;
    return kvWriteReg(handle, kIndexHighReg, static_cast<int>((k >> 8) & 0xFF));
}

int readLiveEntry(void *handle, unsigned k) {
    int r = selectEntry(handle, k);
    if (r < 0) return r;
    return kvReadReg(handle, kDataReg);
}

int writeLiveEntry(void *handle, unsigned k, unsigned char value) {
    int r = selectEntry(handle, k);
    if (r < 0) return r;
    return kvWriteReg(handle, kDataReg, value);
}

// Opens the live LUT memory for a scope and closes it again on every way out.
class LiveLUTScope {
public:
    explicit LiveLUTScope(void *handle) : handle_(handle) {}
    ~LiveLUTScope() {
        if (open_) kvWriteReg(handle_, kControlReg, r6_ & ~kLUTOpen);
    }
    LiveLUTScope(const LiveLUTScope &) = delete;
    LiveLUTScope &operator=(const LiveLUTScope &) = delete;

    // `r6` is register 6 as read before; a negative value is that read's error.
    int open(int r6) {
        if (r6 < 0) return r6;
        r6_ = r6;
        int r = kvWriteReg(handle_, kControlReg, r6 | kLUTOpen);
        open_ = true;
        return r < 0 ? r : 0;
    }
    int close() {
        open_ = false;
        int r = kvWriteReg(handle_, kControlReg, r6_ & ~kLUTOpen);
        return r < 0 ? r : 0;
    }

private:
    void *handle_;
    int r6_ = 0;
    bool open_ = false;
};

int readLive(void *handle, CameraContext &ctx, unsigned n, unsigned char *buf) {
    LiveLUTScope lut(handle);
    int r = lut.open(kvReadReg(handle, kControlReg));
    if (r < 0) return r;
    for (unsigned k = 0; k < n; ++k) {
        int v = readLiveEntry(handle, k);
        if (v < 0) return v;
        buf[k] = static_cast<unsigned char>(v);
        if ((r = reportProgress(ctx, static_cast<int>(k))) < 0) return r;
    }
    return lut.close();
}

int readStored(void *handle, CameraContext &ctx, unsigned base, unsigned n, unsigned char *buf) {
    for (unsigned k = 0; k < n; ++k) {
        int v = kvReadEeprom(handle, base + k);
        if (v < 0) return v;  // never hand an error code back as LUT data
        buf[k] = static_cast<unsigned char>(v);
        int r = reportProgress(ctx, static_cast<int>(k));
        if (r < 0) return r;
    }
    return 0;
}

int writeStored(void *handle, CameraContext &ctx, unsigned base, unsigned n, const unsigned char *data) {
    EepromWriteScope writing(handle);
    int r = writing.enable();
    if (r < 0) return r;
    for (unsigned k = 0; k < n; ++k) {
        if ((r = kvWriteEeprom(handle, base + k, data[k])) < 0) return r;
        if ((r = reportProgress(ctx, static_cast<int>(k))) < 0) return r;
    }
    return writing.disable();
}

// Writes in blocks of 16 entries with a progress report after each; a short
// table (or a short last block) is written as well.
int writeLive(void *handle, CameraContext &ctx, int r6, unsigned n, const unsigned char *data) {
    LiveLUTScope lut(handle);
    int r = lut.open(r6);
    if (r < 0) return r;
    for (unsigned k = 0; k < n;) {
        unsigned end = k + kBlock < n ? k + kBlock : n;
        for (; k < end; ++k)
            if ((r = writeLiveEntry(handle, k, data[k])) < 0) return r;
        if ((r = reportProgress(ctx, static_cast<int>(k))) < 0) return r;
    }
    return lut.close();
}

// Restores the bit mode that was in force before a LUT write.
class BitModeScope {
public:
    explicit BitModeScope(void *handle) : handle_(handle) {}
    ~BitModeScope() {
        if (saved_ >= 0) kvSetBitMode(handle_, static_cast<unsigned>(saved_));
    }
    BitModeScope(const BitModeScope &) = delete;
    BitModeScope &operator=(const BitModeScope &) = delete;

    // Remembers the current mode and switches to `mode`.
    int switchTo(unsigned mode) {
        int current = kvReadBitMode(handle_);
        if (current < 0) return current;
        saved_ = current;
        int r = kvSetBitMode(handle_, mode);
        return r < 0 ? r : 0;
    }
    int restore() {
        int mode = saved_;
        saved_ = -1;
        int r = kvSetBitMode(handle_, static_cast<unsigned>(mode));
        return r < 0 ? r : 0;
    }

private:
    void *handle_;
    int saved_ = -1;
};

}  // namespace
}  // namespace camctl

extern "C" {

int kvReadLUT(void *handle, int which, unsigned char *buf) {
    using namespace camctl;
    CameraContext &ctx = *context(handle);
    LUTGeometry g;
    int r = readGeometry(handle, &g);
    if (r < 0) return r;
    unsigned base = 0;
    bool live = (which & kLiveBit) != 0;
    if (!live && (r = slotBase(which, g, &base)) < 0) return r;

    BankModeScope bank(handle);
    if ((r = bank.enter()) < 0) return r;
    r = live ? readLive(handle, ctx, g.length, buf) : readStored(handle, ctx, base, g.length, buf);
    if (r < 0) return r;
    return bank.leave();
}

int kvWriteLUT(void *handle, int which, const unsigned char *data) {
    using namespace camctl;
    CameraContext &ctx = *context(handle);
    // The LUT is written with the plain 8-bit output in force.
    BitModeScope mode(handle);
    int r = mode.switchTo(0);
    if (r < 0) return r;
    LUTGeometry g;
    if ((r = readGeometry(handle, &g)) < 0) return r;
    unsigned base = 0;
    bool live = (which & kLiveBit) != 0;
    if (!live && (r = slotBase(which, g, &base)) < 0) return r;

    {
        BankModeScope bank(handle);
        if ((r = bank.enter()) < 0) return r;
        int r6 = kvReadReg(handle, kControlReg);
        r = live ? writeLive(handle, ctx, r6, g.length, data) : writeStored(handle, ctx, base, g.length, data);
        if (r < 0) return r;
        if ((r = bank.leave()) < 0) return r;
    }
    return mode.restore();
}

}  // extern "C"
