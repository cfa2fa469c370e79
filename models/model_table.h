// The camera models: type code to model name and sensor data. One table that the
// simulator, the GUI and the tools all read.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kvmodels {

struct ModelRecord {
    uint32_t typeCode;
    const char *name;
    int width;        // pixels
    int height;       // lines
    float clockMHz;
    int kind;         // 1, or 2 for the 8-bit models at 40 and 80 MHz; 0 for the fallback
};

// All records sorted by type code; record 0 is the fallback "Unknown".
std::span<const ModelRecord> modelTable();

// Binary search for exactly `typeCode`; an unknown code yields record 0.
const ModelRecord &lookupModel(uint32_t typeCode);

// The record whose name is `name` (compared without regard to case), or null.
const ModelRecord *findModelByName(std::string_view name);

// Output bit depth of a model, from its name: "...-8" gives 8, "...-10" gives 10.
int modelBitDepth(const ModelRecord &m);

// True for the microcontroller-driven 640 × 480 family.
bool isFamily640(const ModelRecord &m);

}  // namespace kvmodels
