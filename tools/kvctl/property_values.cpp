/*
 * Finds property rows by name in the library's property table and in kvctl's timing rows, lists
 * them in one order, and sends reads and writes either to the library or to a timing row's own
 * getter and setter. formatValue turns a CameraValue into text by its type, and parseValue does
 * the reverse into a ParsedValue, whose record points at its array and string storage only once
 * record() is called. Integers go through parseInteger, which is also exposed on its own.
 */
#include "property_values.h"

#include "timing_rows.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace kvctl {
namespace {

bool endsWith(const std::string &s, const char *suffix) {
    std::string t(suffix);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Strips blanks and tabs at both ends, and also CR and LF at the end: "  0x10\r\n" becomes "0x10";
// an all-blank text becomes empty.
std::string trim(const std::string &s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

const CameraProperty *findRow(const std::string &name) {
    // The table ends at the entry with a null name and is searched first, so a table row hides a
    // timing row of the same name.
    for (const CameraProperty *p = getPropertyList(); p->name != nullptr; ++p)
        if (strcasecmp(p->name, name.c_str()) == 0) return p;
    return findTimingRow(name);
}

std::vector<const CameraProperty *> allRows() {
    std::vector<const CameraProperty *> rows;
    bool timingPlaced = false;
    for (const CameraProperty *p = getPropertyList(); p->name != nullptr; ++p) {
        rows.push_back(p);
        if (!timingPlaced && strcasecmp(p->name, kTimingAfterRow) == 0) {
            for (const CameraProperty &t : timingRows()) rows.push_back(&t);
            timingPlaced = true;
        }
    }
    // With no row named kTimingAfterRow in the table, the timing rows go last.
    if (!timingPlaced)
        for (const CameraProperty &t : timingRows()) rows.push_back(&t);
    return rows;
}

int rowIndex(const CameraProperty *row) {
    auto rows = allRows();
    // Builds the list afresh on every call; a row not in it gives rows.size().
    return static_cast<int>(std::find(rows.begin(), rows.end(), row) - rows.begin());
}

int readProperty(void *camera, const CameraProperty &row, CameraValue *out) {
    if (isTimingRow(&row)) return row.getter.get(camera, out);
    return kvGetProperty(camera, row.name, out);
}

int writeProperty(void *camera, const CameraProperty &row, CameraValue *in) {
    if (!isTimingRow(&row)) return kvSetProperty(camera, row.name, in);
    if (row.setter == nullptr) return KV_ERR_READ_ONLY;
    // A timing row takes a value of its own type, or one marked CV_OWN.
    if (in->type != CV_OWN && in->type != static_cast<int>(row.type)) return KV_ERR_TYPE_MISMATCH;
    return row.setter(camera, in);
}

std::optional<long long> parseInteger(const std::string &raw, long long lo, long long hi) {
    std::string text = trim(raw);
    if (text.empty()) return std::nullopt;
    // A prefix needs a digit after it: "0x" alone is parsed as decimal, where strtoll stops at 'x'
    // and the text fails.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char *start = text.c_str() + (hex ? 2 : 0);
    // Digits only after the prefix: strtoll would take a second "0x" ("0x0x5")
    // or a sign and blanks.
    if (hex && !std::all_of(start, text.c_str() + text.size(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    char *end = nullptr;
    // errno is cleared so that only this call's ERANGE is seen: "99999999999999999999" fails here.
    errno = 0;
    long long v = std::strtoll(start, &end, hex ? 16 : 10);
    if (errno != 0 || end == start || *end != '\0') return std::nullopt;
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

std::string formatValue(const CameraProperty &row, const CameraValue &v, bool exact) {
    char buf[64];
    std::string name = row.name;
    switch (v.type) {
    case CV_FLAGS:
        // Flags are the low 8 bits in two hex digits: 0x1A5 prints as 0xA5.
        std::snprintf(buf, sizeof buf, "0x%02X", v.value.u & 0xFF);
        return buf;
    case CV_SMALL: case CV_INT16: case CV_INT24:
        std::snprintf(buf, sizeof buf, "%d", v.value.i);
        return buf;
    case CV_UINT32:
        std::snprintf(buf, sizeof buf, endsWith(name, "Flags") ? "0x%08X" : "%u", v.value.u);
        return buf;
    case CV_FLOAT:
        if (!exact) {
            std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v.value.f));
            return buf;
        }
        // The fewest digits that read back as the same float: 0.005, not 0.00499999989.
        for (int digits = 6; digits <= 9; ++digits) {
            std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v.value.f));
            if (std::strtof(buf, nullptr) == v.value.f) break;
        }
        return buf;
    case CV_ARRAY: {
        std::string s;
        for (int i = 0; i < v.count && v.value.a != nullptr; ++i) {
            if (i > 0) s += ',';
            s += std::to_string(v.value.a[i]);
        }
        return s;
    }
    case CV_STRING:
        return v.value.s != nullptr ? v.value.s : "";
    default:
        std::snprintf(buf, sizeof buf, "(type %d) 0x%08X", v.type, v.value.u);
        return buf;
    }
}

int valueType(void *camera, const CameraProperty &row) {
    CameraValue v{};
    // A failed read, a type of 0 or no camera falls back on the table's type.
    if (camera != nullptr && readProperty(camera, row, &v) == 0 && v.type != 0) return v.type;
    return static_cast<int>(row.type);
}

std::optional<ParsedValue> parseValue(const CameraProperty &row, const std::string &raw, std::string *error,
                                      int type) {
    ParsedValue p;
    if (type == 0) type = static_cast<int>(row.type);
    // The record keeps the row's type, which the library checks; the value
    // sits in the member its type uses (seconds in the float member).
    p.value.type = static_cast<int>(row.type);
    std::string text = trim(raw);
    p.shown = text;
    switch (type) {
    case CV_FLAGS: case CV_SMALL: case CV_INT16: case CV_INT24: case CV_UINT32: {
        // Any 32-bit pattern; the camera judges the range.
        auto v = parseInteger(text, -2147483648LL, 4294967295LL);
        if (!v) {
            *error = "expected an integer (decimal or 0x hex), got \"" + text + "\"";
            return std::nullopt;
        }
        // Cuts the value to 32 bits: -1 stores 0xFFFFFFFF, while `integer` keeps -1 as written.
        p.value.value.u = static_cast<unsigned>(static_cast<unsigned long long>(*v) & 0xFFFFFFFFu);
        p.integer = *v;
        return p;
    }
    case CV_FLOAT: {
        char *end = nullptr;
        errno = 0;
        float f = std::strtof(text.c_str(), &end);
        // Empty text is rejected on its own test, since strtof would leave `end` at the
        // terminator; an overflowing "1e50" fails on errno or isfinite.
        if (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(f)) {
            *error = "expected a number, got \"" + text + "\"";
            return std::nullopt;
        }
        p.value.value.f = f;
        return p;
    }
    case CV_ARRAY: {
        size_t pos = 0;
        while (true) {
            // Splits at commas, each item trimmed by parseInteger; an empty item, as in "1,,2" or
            // after a trailing comma, fails the whole value. "10, 20,30,40" gives four items and
            // count 4.
            size_t comma = text.find(',', pos);
            std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            auto v = parseInteger(item, -2147483648LL, 2147483647LL);
            if (!v) {
                *error = "expected integers separated by commas (x,y,w,h), got \"" + text + "\"";
                return std::nullopt;
            }
            p.array.push_back(static_cast<int>(*v));
            if (comma == std::string::npos) break;
            pos = comma + 1;
        }
        // value.a is not set here: record() points it at `array` when the record is handed over.
        p.value.count = static_cast<int>(p.array.size());
        return p;
    }
    case CV_STRING:
        // Kept in `text`; record() points the string member at it.
        p.text = text;
        return p;
    default:
        *error = std::string("values of ") + row.name + " have no text form";
        return std::nullopt;
    }
}

}  // namespace kvctl
