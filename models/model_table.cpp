/*
 * Keeps a fixed table of camera models in ascending order of type code, with the fallback record
 * at index 0. lookupModel finds a record by binary search, so that order is a precondition.
 * findModelByName scans every record, and modelBitDepth and isFamily640 derive facts from a single
 * record.
 */
#include "model_table.h"

#include <algorithm>
#include <array>
#include <strings.h>
#include <string>

namespace kvmodels {
namespace {

// A new row must go in at its sorted place with a unique code, or lookupModel can miss it.
constexpr std::array<ModelRecord, 20> kModels{{
    {0, "Unknown", 0, 0, 0.0f, 0},
    {4, "QS-D1024-28-CL-10", 1024, 1024, 28.375f, 1},
    {5, "QT-11-01M28", 1024, 1024, 28.375f, 1},
    {6, "QT-21-01M75", 1024, 1024, 40.0f, 2},
    {7, "QT-21-01M150", 1024, 1024, 80.0f, 2},
    {10, "QS-D1024-80-CL-8", 1024, 1024, 40.0f, 2},
    {14, "QS-D752-28-CL-10", 752, 582, 28.375f, 1},
    {16, "QS-D752-80-CL-8", 752, 582, 40.0f, 2},
    {17, "QS-D752-160-CL-8", 752, 582, 80.0f, 2},
    {18, "QS-D640-66-CL-10", 640, 480, 66.0f, 1},
    {19, "QS-D640C-66-CL-10", 640, 480, 66.0f, 1},
    {27, "QS-D1024-160-CL-8", 1024, 1024, 80.0f, 2},
    {32, "QS-D1024x128-28-CL-10", 1024, 128, 28.375f, 1},
    {34, "QS-D1024x128-80-CL-8", 1024, 128, 40.0f, 2},
    {35, "QS-D1024x128-160-CL-8", 1024, 128, 80.0f, 2},
    {50, "QS-D640-33-CL-10", 640, 480, 33.0f, 1},
    {51, "QS-D640C-33-CL-10", 640, 480, 33.0f, 1},
    {55, "QS-D640-48-U2-10", 640, 480, 48.0f, 1},
    {56, "QS-D640C-48-U2-10", 640, 480, 48.0f, 1},
    {60, "QS-D1024-Trakview", 1024, 1024, 40.0f, 2},
}};

}  // namespace

std::span<const ModelRecord> modelTable() { return kModels; }

const ModelRecord &lookupModel(uint32_t typeCode) {
    size_t lo = 0, hi = kModels.size();
    while (lo < hi) {
        // Example for code 14: mid 10 (code 19) sets hi to 10, mid 5 (code 10) sets lo to 6, mid 8
        // (code 17) sets hi to 8, mid 7 (code 16) sets hi to 7, and mid 6 matches.
        size_t mid = (lo + hi) / 2;
        if (kModels[mid].typeCode == typeCode) return kModels[mid];
        if (kModels[mid].typeCode < typeCode)
            lo = mid + 1;
        else
            hi = mid;
    }
    return kModels[0];
}

const ModelRecord *findModelByName(std::string_view name) {
    // The copy supplies the null terminator that strcasecmp needs, which a string_view need not
    // have.
    std::string n(name);
    for (const auto &m : kModels)
        if (m.typeCode != 0 && strcasecmp(m.name, n.c_str()) == 0) return &m;
    return nullptr;
}

int modelBitDepth(const ModelRecord &m) {
    std::string_view n = m.name;
    // Example: "QS-D1024-Trakview" has no depth suffix and kind 2, so it gives 8; "Unknown" has
    // kind 0, so it gives 10.
    if (n.ends_with("-10")) return 10;
    if (n.ends_with("-8")) return 8;
    // Names without a depth suffix: the kind-2 models are the 8-bit ones.
    return m.kind == 2 ? 8 : 10;
}

bool isFamily640(const ModelRecord &m) { return m.width == 640 && m.height == 480; }

}  // namespace kvmodels
