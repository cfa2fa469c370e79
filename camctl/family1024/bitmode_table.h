// Bit modes: which register 6 code (bits 2-3) stands for which output mode,
// for cameras of 8 and of 10 bits depth.
#pragma once

#include "camctl.h"

namespace camctl::f1024 {

struct BitModeRow {
    unsigned mode;
    int code8;   // -1: not offered on 8-bit cameras
    int code10;  // -1: not offered on 10-bit cameras
};

inline constexpr BitModeRow kBitModes[] = {
    {0, 0, 0},
    {2, -1, 8},
    {9, 4, -1},
    {12, 8, 4},
    {31, 12, 12},
};

// The code of a row on a camera of the given depth, -1 when not offered.
// Cameras of another depth are offered only the modes both depths share.
constexpr int codeOf(const BitModeRow &row, int maxBitDepth) {
    if (maxBitDepth == 8) return row.code8;
    if (maxBitDepth == 10) return row.code10;
    return row.code8 == row.code10 ? row.code8 : -1;
}

// The register code of a mode, or -860 when the camera does not offer it.
constexpr int bitModeCode(int maxBitDepth, unsigned mode) {
    for (const BitModeRow &row : kBitModes)
        if (row.mode == mode) return codeOf(row, maxBitDepth) < 0 ? KV_ERR_UNSUPPORTED : codeOf(row, maxBitDepth);
    return KV_ERR_UNSUPPORTED;
}

// The mode of a register code (0, 4, 8 or 12). Codes 4 and 8 mean different
// modes per depth, so a camera of another depth gives -921 for them.
constexpr int bitModeOfCode(int maxBitDepth, int code) {
    for (const BitModeRow &row : kBitModes)
        if (codeOf(row, maxBitDepth) == code) return static_cast<int>(row.mode);
    return KV_ERR_INVALID_VALUE;
}

}  // namespace camctl::f1024
