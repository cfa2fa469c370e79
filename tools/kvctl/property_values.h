// Property rows by name, and values as text: what `get`, `set`, `info` and the
// settings files print and parse.
#pragma once

#include "camctl.h"

#include <optional>
#include <string>
#include <vector>

namespace kvctl {

// The table row whose name matches without regard to case, or null.
const CameraProperty *findRow(const std::string &name);

// Index of a row in the table (its enumeration order).
int rowIndex(const CameraProperty *row);

// A value as text: integers in decimal (flag fields in hex), floats, arrays
// as "a,b,c,d", strings as they are. `exact` prints floats with every digit.
std::string formatValue(const CameraProperty &row, const CameraValue &v, bool exact = false);

// A value parsed from text for a row's type, owning its array storage.
struct ParsedValue {
    CameraValue value{};
    std::vector<int> array;
    std::string text;
    // The record to hand to kvSetProperty (array or text storage pointed at).
    CameraValue *record() {
        if (!array.empty()) value.value.a = array.data();
        if (value.type == CV_STRING) value.value.s = text.c_str();
        return &value;
    }
};

// The type of the property's values as the camera reports them: a row may
// carry its values in another type than its table entry names (the 640
// family's VBlank is seconds, a float). The row's type when the read fails.
int valueType(void *camera, const CameraProperty &row);

// Parses `text` for `type` (the row's type when 0); an explanation of the
// problem otherwise.
std::optional<ParsedValue> parseValue(const CameraProperty &row, const std::string &text, std::string *error,
                                      int type = 0);

// Integer in decimal or 0x hex, within [lo, hi].
std::optional<long long> parseInteger(const std::string &text, long long lo, long long hi);

}  // namespace kvctl
