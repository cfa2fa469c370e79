// kvctl lut read|write: LUTs as raw byte files or LUT hex files, from or to the
// live LUT memory ("ram") or a stored slot.
#include "camctl.h"
#include "command.h"
#include "lut_files.h"
#include "output_file.h"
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
    auto out = OutputFile::open(args[1]);
    if (!out) return kExitFailed;
    std::vector<uint8_t> lut(static_cast<size_t>(shape.length));
    int r;
    {
        ProgressScope progress(session.camera, "reading LUT", shape.length - 1);
        r = kvReadLUT(session.camera, which, lut.data());
        if (r >= 0) progress.finish();
    }
    if (r < 0) {
        int status = reportError("lut read", r);
        std::fprintf(stderr, "kvctl: nothing written to %s\n", args[1].c_str());
        return status;
    }
    // Written only once the whole table has arrived.
    return writeLUTFile(*out, lut);
}

// What a LUT write that stopped half-way left in the table, and the command
// that writes it whole. The library reports each stored entry as it is
// written (progress k: entries 0..k) and the live table in blocks (progress n:
// n entries).
void reportPartialWrite(const Session &session, Args args, int which, int length, int lastProgress) {
    int done = which == kLiveLUT ? lastProgress : lastProgress + 1;
    if (done < 0) done = 0;
    if (done > length) done = length;
    std::string table = which == kLiveLUT ? "the live LUT" : "LUT slot " + std::to_string(which);
    if (done == length) {
        std::fprintf(stderr, "kvctl: all entries of %s hold the values of %s all the same\n", table.c_str(),
                     args[1].c_str());
        return;
    }
    std::fprintf(stderr,
                     "kvctl: %s is now partly written: entries 0 to %d hold the values of %s, entries %d to %d "
                     "the old ones\n",
                     table.c_str(), done - 1, args[1].c_str(), done, length - 1);
    std::fprintf(stderr, "kvctl: to write it whole: kvctl -p %s lut write %s %s\n", session.port.c_str(),
                     args[0].c_str(), args[1].c_str());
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
    int last = -1;
    {
        ProgressScope progress(session.camera, "writing LUT", which == kLiveLUT ? shape.length : shape.length - 1);
        r = kvWriteLUT(session.camera, which, lut.data());
        if (r >= 0) progress.finish();
        last = progress.lastProgress();
    }
    if (r < 0) {
        int status = reportError("lut write", r);
        if (last >= 0) reportPartialWrite(session, args, which, shape.length, last);
        return status;
    }
    return kExitOk;
}

const Command commands[] = {
    {"lut read", "SLOT|ram FILE", "save a LUT to FILE (.hex: LUT hex file, else raw bytes)", true, lutRead},
    {"lut write", "SLOT|ram FILE", "send FILE (.hex: LUT hex file, else raw bytes) to a LUT", true,
     lutWrite},
};

}  // namespace

std::span<const Command> lutCommands() { return commands; }

}  // namespace kvctl
