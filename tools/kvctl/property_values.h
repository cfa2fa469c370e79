// Property rows by name, and values as text: what `get`, `set`, `info` and the
// settings files print and parse.
#pragma once

#include "camctl.h"

#include <optional>
#include <string>
#include <vector>

namespace kvctl {

// The row whose name matches without regard to case, or null: a row of the
// camera's property table or one of kvctl's timing rows (timing_rows.h).
const CameraProperty *findRow(const std::string &name);

// Every row in kvctl's order: the table's, hidden ones included, with the
// timing rows after the window. Info and settings files follow it.
std::vector<const CameraProperty *> allRows();

// Index of a row in allRows(): the order in which settings are applied.
int rowIndex(const CameraProperty *row);

// Reads or writes a property's value: through the property table, or through
// the timing functions for a timing row. Results as kvGetProperty and
// kvSetProperty give them.
int readProperty(void *camera, const CameraProperty &row, CameraValue *out);
int writeProperty(void *camera, const CameraProperty &row, CameraValue *in);

// A value as text: integers in decimal (flag fields in hex), floats, arrays
// as "a,b,c,d", strings as they are. `exact` prints floats with the digits
// that read back as the same float.
std::string formatValue(const CameraProperty &row, const CameraValue &v, bool exact = false);

// A value parsed from text for a row's type, owning its array storage.
struct ParsedValue {
    CameraValue value{};
    std::vector<int> array;
    std::string text;
    long long integer = 0;  // an integer value as written, before it is cut to 32 bits
    std::string shown;      // the value as it was written, for messages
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
