// kvctl lut read|write: LUTs as raw byte files or LUT hex files, from or to the
// live LUT memory ("ram") or a stored slot.
#include "camctl.h"
#include "command.h"
#include "lut_files.h"
#include "progress.h"
#include "property_values.h"

#include <cstdio>
#include <vector>

namespace kvctl {
namespace {

constexpr int kLiveLUT = 0x80;

struct LUTShape {
    int length = 0;  // entries
    int slots = 0;   // stored tables
};

// The camera's LUT geometry, or an exit status after reporting the problem.
int readShape(void *camera, LUTShape *shape) {
    CameraValue v{};
    int r = kvGetProperty(camera, "LUTFlags", &v);
    if (r != 0) return reportError("LUTFlags", r);
    if ((v.value.u & 0x0F) == 0) return reportError("this camera has no LUT", KV_ERR_UNSUPPORTED);
    shape->length = 1 << (v.value.u & 0x0F);
    shape->slots = static_cast<int>((v.value.u >> 4) & 0x0F);
    return kExitOk;
}

// "ram" or a slot number below the camera's slot count, as the `which` argument.
int parseTarget(const std::string &text, const LUTShape &shape, int *which) {
    if (text == "ram") {
        *which = kLiveLUT;
        return kExitOk;
    }
    auto slot = parseInteger(text, 0, 127);
    if (!slot) return usageError("LUT target must be \"ram\" or a slot number, got \"" + text + "\"");
    if (*slot >= shape.slots)
        return usageError("slot " + text + " does not exist: the camera has " + std::to_string(shape.slots) +
                          " LUT slot(s)");
    *which = static_cast<int>(*slot);
    return kExitOk;
}

int lutRead(Session &session, Args args) {
    if (args.size() != 2) return usageError("lut read needs SLOT|ram FILE");
    LUTShape shape;
    int which = 0;
    if (int s = readShape(session.camera, &shape); s != kExitOk) return s;
    if (int s = parseTarget(args[0], shape, &which); s != kExitOk) return s;
    std::vector<uint8_t> lut(static_cast<size_t>(shape.length));
    int r;
    {
        ProgressScope progress(session.camera, "reading LUT", shape.length - 1);
        r = kvReadLUT(session.camera, which, lut.data());
        if (r >= 0) progress.finish();
    }
    if (r < 0) return reportError("lut read", r);
    // Written only once the whole table has arrived.
    return writeLUTFile(args[1], lut);
}

int lutWrite(Session &session, Args args) {
    if (args.size() != 2) return usageError("lut write needs SLOT|ram FILE");
    LUTShape shape;
    int which = 0;
    if (int s = readShape(session.camera, &shape); s != kExitOk) return s;
    if (int s = parseTarget(args[0], shape, &which); s != kExitOk) return s;
    std::vector<uint8_t> lut;
    if (int s = readLUTFile(args[1], static_cast<size_t>(shape.length), lut); s != kExitOk) return s;
    int r;
    {
        ProgressScope progress(session.camera, "writing LUT", which == kLiveLUT ? shape.length : shape.length - 1);
        r = kvWriteLUT(session.camera, which, lut.data());
        if (r >= 0) progress.finish();
    }
    return r < 0 ? reportError("lut write", r) : kExitOk;
}

const Command commands[] = {
    {"lut read", "SLOT|ram FILE", "save a LUT to FILE (.hex: LUT hex file, else raw bytes)", true, lutRead},
    {"lut write", "SLOT|ram FILE", "send FILE (.hex: LUT hex file, else raw bytes) to a LUT", true,
     lutWrite},
};

}  // namespace

std::span<const Command> lutCommands() { return commands; }

}  // namespace kvctl
