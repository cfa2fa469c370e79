/*
 * Supplies two property rows, FrameTime and ExposureTime, whose getter and setter call the
 * library's dedicated time functions. The rows come from one of two tables, chosen by a file-wide
 * flag that useFamily640Timing sets. timingRows, findTimingRow, isTimingRow and whyTimingReadOnly
 * all read that flag, so it must be set for the open camera before they are used.
 */
#include "timing_rows.h"

#include <strings.h>

namespace kvctl {
namespace {

bool g_family640 = false;

// A time read back as a float: a negative value is the library's error code.
int storeTime(float seconds, CameraValue *v) {
    // The cast truncates toward zero: a returned -3.0 gives the code -3.
    if (seconds < 0.0f) return static_cast<int>(seconds);
    v->type = CV_FLOAT;
    v->count = 0;
    v->value.f = seconds;
    return 0;
}

int getExposureTime(void *camera, CameraValue *v) { return storeTime(kvReadExposureTime(camera), v); }
int getFrameTime(void *camera, CameraValue *v) { return storeTime(kvReadFrameTime(camera), v); }
// The setters read value.f without checking type, so callers must pass a float.
int setExposureTime(void *camera, CameraValue *v) { return kvSetExposureTime(camera, v->value.f); }
int setFrameTime(void *camera, CameraValue *v) { return kvSetFrameTime(camera, v->value.f); }

constexpr uint32_t kFunction = PS_FUNCTION;

const CameraProperty kRows1024[] = {
    {"FrameTime", kFunction, CV_FLOAT, {.get = getFrameTime}, setFrameTime},
    {"ExposureTime", kFunction, CV_FLOAT, {.get = getExposureTime}, setExposureTime},
};

// In the 640 family FrameTime has no setter, so it can only be read, and ExposureTime is hidden
// from enumeration.
const CameraProperty kRows640[] = {
    {"FrameTime", kFunction, CV_FLOAT, {.get = getFrameTime}, nullptr},
    {"ExposureTime", kFunction | PS_HIDDEN, CV_FLOAT, {.get = getExposureTime}, setExposureTime},
};

}  // namespace

void useFamily640Timing(bool family640) { g_family640 = family640; }

std::span<const CameraProperty> timingRows() {
    if (g_family640) return kRows640;
    return kRows1024;
}

const CameraProperty *findTimingRow(const std::string &name) {
    for (const CameraProperty &row : timingRows())
        if (strcasecmp(row.name, name.c_str()) == 0) return &row;
    return nullptr;
}

bool isTimingRow(const CameraProperty *row) {
    auto rows = timingRows();
    // Rows are identified by address within the current table, so a copy of a row, or a row from
    // the other family's table, does not count.
    return row >= rows.data() && row < rows.data() + rows.size();
}

const char *whyTimingReadOnly(const CameraProperty *row) {
    if (isTimingRow(row) && row->setter == nullptr)
        return "the 640 family has no frame time of its own: it follows from the exposure and the window";
    return nullptr;
}

}  // namespace kvctl
