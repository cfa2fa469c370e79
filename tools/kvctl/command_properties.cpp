// kvctl info, get, set: camera properties by name.
#include "camctl.h"
#include "command.h"
#include "model_table.h"
#include "property_values.h"
#include "readback.h"
#include "timing_rows.h"
#include "value_ranges.h"

#include <cstdio>
#include <strings.h>

namespace kvctl {
namespace {

// One property's value as text, or why it has none.
std::string describe(void *camera, const CameraProperty &row, int *result) {
    CameraValue v{};
    int r = readProperty(camera, row, &v);
    *result = r;
    if (r == KV_NOT_SUPPORTED) return "(not available on this camera)";
    if (r != 0) return std::string("(") + kvGetErrorString(r) + ")";
    return formatValue(row, v);
}

void printLine(const char *name, const std::string &text) { std::printf("%24s: %s\n", name, text.c_str()); }

// The camera's identity: model name (from the type code), type code and serial.
int printIdentity(void *camera) {
    int status = kExitOk;
    CameraValue type{};
    int r = kvGetProperty(camera, "TypeCode", &type);
    printLine("Model", r == 0 ? kvmodels::lookupModel(type.value.u & 0xFFFF).name
                              : std::string("(") + kvGetErrorString(r) + ")");
    for (const char *name : {"TypeCode", "Serial"}) {
        const CameraProperty *row = findRow(name);
        if (row == nullptr) continue;
        int rr = 0;
        printLine(row->name, describe(camera, *row, &rr));
        if (rr < 0) status = kExitFailed;
    }
    return r < 0 ? kExitFailed : status;
}

// The identity, then every property that enumeration shows, one per line.
int info(Session &session, Args args) {
    if (!args.empty()) return usageError("info takes no arguments");
    int status = printIdentity(session.camera);
    for (const CameraProperty *row : allRows()) {
        if ((row->source & PS_HIDDEN) != 0) continue;
        int r = 0;
        std::string text = describe(session.camera, *row, &r);
        printLine(row->name, text);
        if (r < 0) status = kExitFailed;
    }
    return status;
}

int get(Session &session, Args args) {
    if (args.empty()) return usageError("get needs at least one property name");
    int status = kExitOk;
    for (const std::string &name : args) {
        const CameraProperty *row = findRow(name);
        if (row == nullptr) {
            status = reportError(name, KV_ERR_UNKNOWN_PROPERTY);
            continue;
        }
        CameraValue v{};
        int r = readProperty(session.camera, *row, &v);
        if (r < 0 || r == KV_NOT_SUPPORTED) {
            status = reportError(std::string("get ") + row->name, r);
            continue;
        }
        std::printf("%s = %s\n", row->name, formatValue(*row, v).c_str());
    }
    return status;
}

bool named(const CameraProperty &row, const char *name) { return strcasecmp(row.name, name) == 0; }

// A time read for a note, as text.
std::string timeText(float seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g s", static_cast<double>(seconds));
    return buf;
}

// Notes on stderr what a set changed besides the value itself: the times that
// make room for each other, the frame time raised for a longer line pause. (A
// change of the value itself shows when it is read back.)
void noteDependents(void *camera, const CameraProperty &row, int r) {
    if (r == KV_CORRECTED && named(row, "ExposureTime"))
        std::fprintf(stderr, "kvctl: ExposureTime: the frame time was raised to %s to hold it\n",
                     timeText(kvReadFrameTime(camera)).c_str());
    else if (r == KV_CORRECTED && named(row, "FrameTime"))
        std::fprintf(stderr, "kvctl: FrameTime: the exposure is now %s, so that the frame holds it\n",
                     timeText(kvReadExposureTime(camera)).c_str());
    else if (r == KV_TIMING_ADJUSTED && named(row, "LinePause"))
        std::fprintf(stderr, "kvctl: LinePause: the frame time was raised to %s to hold the readout\n",
                     timeText(kvReadFrameTime(camera)).c_str());
}

int set(Session &session, Args args) {
    if (args.empty()) return usageError("set needs NAME=VALUE");
    // Every assignment is parsed and checked against its range before any is sent.
    struct Assignment {
        const CameraProperty *row;
        ParsedValue value;
    };
    std::vector<Assignment> todo;
    for (const std::string &a : args) {
        size_t eq = a.find('=');
        if (eq == std::string::npos || eq == 0) return usageError("expected NAME=VALUE, got \"" + a + "\"");
        std::string name = a.substr(0, eq);
        const CameraProperty *row = findRow(name);
        if (row == nullptr) return reportError(name, KV_ERR_UNKNOWN_PROPERTY);
        if (const char *why = whyTimingReadOnly(row)) {
            std::fprintf(stderr, "kvctl: %s cannot be set: %s\n", row->name, why);
            return kExitFailed;
        }
        if (row->setter == nullptr) return reportError(row->name, KV_ERR_READ_ONLY);
        std::string error;
        auto parsed = parseValue(*row, a.substr(eq + 1), &error, valueType(session.camera, *row));
        if (!parsed) {
            std::fprintf(stderr, "kvctl: %s: %s\n", row->name, error.c_str());
            return kExitUsage;
        }
        if (auto why = outOfRange(session.camera, *row, *parsed)) {
            std::fprintf(stderr, "kvctl: %s: %s; nothing was set\n", row->name, why->c_str());
            return kExitUsage;
        }
        todo.push_back({row, std::move(*parsed)});
    }
    for (Assignment &t : todo) {
        int r = writeProperty(session.camera, *t.row, t.value.record());
        if (r < 0 || r == KV_NOT_SUPPORTED) return reportError(std::string("set ") + t.row->name, r);
        noteDependents(session.camera, *t.row, r);
    }
    // Read back once all are written: a later one may move an earlier one
    // (a frame time shortens the exposure).
    int status = kExitOk;
    bool adjusted = false;
    for (Assignment &t : todo) {
        Readback back = readBack(session.camera, *t.row, t.value);
        if (back.result != 0) {
            status = reportError(std::string("reading back ") + t.row->name, back.result);
        } else if (!back.same) {
            std::fprintf(stderr, "kvctl: %s: %s was taken as %s\n", t.row->name, t.value.shown.c_str(),
                         back.held.c_str());
            adjusted = true;
        }
    }
    if (status == kExitOk && adjusted && session.strict) return kExitAdjusted;
    return status;
}

const Command commands[] = {
    {"info", "", "show the camera's model, type code, serial and every property", true, info},
    {"get", "NAME...", "show properties (ExposureTime, FrameTime in seconds)", true, get},
    {"set", "NAME=VALUE...", "change properties (integers, 0x hex, floats, x,y,w,h)", true, set},
};

}  // namespace

std::span<const Command> propertyCommands() { return commands; }

}  // namespace kvctl
