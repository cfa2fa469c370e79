/*
 * Reads a property back after a write and compares it with the parsed value that was asked for.
 * The result carries the read status, whether the two match, and the held value as text for
 * messages.
 */
#include "readback.h"

#include <cstdio>

namespace kvctl {
namespace {

std::string shortFloat(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
    return buf;
}

// Floats match when they are equal or when both print alike under %g, which keeps six significant
// digits: a held 0.0010000001 and an asked 0.001 both print as 0.001.
bool sameValue(const CameraValue &held, const ParsedValue &asked) {
    switch (held.type) {
    case CV_FLOAT:
        return held.value.f == asked.value.value.f || shortFloat(held.value.f) == shortFloat(asked.value.value.f);
    case CV_ARRAY:
        // A null array never matches, and neither does an array of another length.
        if (held.value.a == nullptr || held.count != static_cast<int>(asked.array.size())) return false;
        for (int i = 0; i < held.count; ++i)
            if (held.value.a[i] != asked.array[static_cast<size_t>(i)]) return false;
        return true;
    case CV_STRING:
        return held.value.s != nullptr && asked.text == held.value.s;
    case CV_UINT32:
        return static_cast<long long>(held.value.u) == asked.integer;
    default:
        return static_cast<long long>(held.value.i) == asked.integer;
    }
}

}  // namespace

Readback readBack(void *camera, const CameraProperty &row, const ParsedValue &asked) {
    Readback r;
    CameraValue held{};
    r.result = readProperty(camera, row, &held);
    // On a failed read, same keeps its default true and held stays empty, so callers must test
    // result first.
    if (r.result != 0) return r;
    r.same = sameValue(held, asked);
    // Floats are shown with the same %g text the comparison used.
    r.held = held.type == CV_FLOAT ? shortFloat(held.value.f) : formatValue(row, held);
    return r;
}

}  // namespace kvctl
