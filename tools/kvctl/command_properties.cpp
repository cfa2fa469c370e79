// kvctl info, get, set: camera properties by name.
#include "camctl.h"
#include "command.h"
#include "property_values.h"

#include <cstdio>

namespace kvctl {
namespace {

// One property's value as text, or why it has none.
std::string describe(void *camera, const CameraProperty &row, int *result) {
    CameraValue v{};
    int r = kvGetProperty(camera, row.name, &v);
    *result = r;
    if (r == KV_NOT_SUPPORTED) return "(not available on this camera)";
    if (r != 0) return std::string("(") + kvGetErrorString(r) + ")";
    return formatValue(row, v);
}

// Every property that enumeration shows, one per line.
int info(Session &session, Args args) {
    if (!args.empty()) return usageError("info takes no arguments");
    int status = kExitOk;
    for (const CameraProperty *row = getPropertyList(); row->name != nullptr; ++row) {
        if ((row->source & PS_HIDDEN) != 0) continue;
        int r = 0;
        std::string text = describe(session.camera, *row, &r);
        std::printf("%24s: %s\n", row->name, text.c_str());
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
        int r = kvGetProperty(session.camera, row->name, &v);
        if (r < 0 || r == KV_NOT_SUPPORTED) {
            status = reportError(std::string("get ") + row->name, r);
            continue;
        }
        std::printf("%s = %s\n", row->name, formatValue(*row, v).c_str());
    }
    return status;
}

// Notes a warning result (a corrected value) of a set on stderr.
void noteCorrection(const char *name, int r) {
    if (r == KV_CORRECTED)
        std::fprintf(stderr, "kvctl: %s: the camera corrected the value; read it back to see what it took\n", name);
    else if (r == KV_TIMING_ADJUSTED)
        std::fprintf(stderr, "kvctl: %s: the camera adjusted the value and a setting that depends on it\n", name);
}

int set(Session &session, Args args) {
    if (args.empty()) return usageError("set needs NAME=VALUE");
    // Every assignment is checked before any is sent.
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
        if (row->setter == nullptr) return reportError(row->name, KV_ERR_READ_ONLY);
        std::string error;
        auto parsed = parseValue(*row, a.substr(eq + 1), &error, valueType(session.camera, *row));
        if (!parsed) {
            std::fprintf(stderr, "kvctl: %s: %s\n", row->name, error.c_str());
            return kExitUsage;
        }
        todo.push_back({row, std::move(*parsed)});
    }
    for (Assignment &t : todo) {
        int r = kvSetProperty(session.camera, t.row->name, t.value.record());
        if (r < 0 || r == KV_NOT_SUPPORTED) return reportError(std::string("set ") + t.row->name, r);
        noteCorrection(t.row->name, r);
    }
    return kExitOk;
}

const Command commands[] = {
    {"info", "", "show every property of the camera", true, info},
    {"get", "NAME...", "show properties", true, get},
    {"set", "NAME=VALUE...", "change properties (integers, 0x hex, floats, x,y,w,h)", true, set},
};

}  // namespace

std::span<const Command> propertyCommands() { return commands; }

}  // namespace kvctl
