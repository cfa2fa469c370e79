// The camera's LUT geometry from its "LUTFlags" property: bits 0-3 the depth
// (2^depth one-byte entries), bits 4-7 the number of stored tables.
#pragma once

#include <cstddef>

namespace kvlut {

struct LUTGeometry {
    int depth = 0;
    int slots = 0;
    // Entries of one table. A depth of 0 (one entry) counts as no LUT at all:
    // a single entry cannot carry a curve.
    size_t entries() const { return depth > 0 ? size_t{1} << depth : 0; }
    bool hasLUT() const { return depth > 0; }
};

inline LUTGeometry geometryFromFlags(unsigned flags) {
    return LUTGeometry{static_cast<int>(flags & 0x0F), static_cast<int>((flags >> 4) & 0x0F)};
}

}  // namespace kvlut
