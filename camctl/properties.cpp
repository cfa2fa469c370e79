#include "properties.h"
#include "context.h"
#include "header.h"

#include <strings.h>

namespace camctl {
namespace {

// The row kvGetNextProperty goes on from: one per thread, so enumerations on
// two threads never advance each other. A new kvGetFirstProperty restarts it.
thread_local int iteratorRow = 0;

int eepromBytesFor(uint32_t type) {
    switch (type) {
    case CV_FLAGS: case CV_SMALL: return 1;
    case CV_INT16: return 2;
    case CV_INT24: return 3;
    case CV_UINT32: return 4;
    default: return 0;
    }
}

int fetchEeprom(void *handle, uint32_t addr, uint32_t type, CameraValue *out) {
    int bytes = eepromBytesFor(type);
    if (bytes == 0) return KV_ERR_BAD_ARGUMENT;
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        int b = kvReadEeprom(handle, addr + static_cast<uint32_t>(i));
        if (b < 0) return b;
        v |= static_cast<uint32_t>(b & 0xFF) << (8 * i);
    }
    out->value.u = v;
    return 0;
}

int fetchHeader(void *handle, int field, uint32_t type, CameraValue *out) {
    uint32_t v = 0;
    int r = headerField(*context(handle), field, &v);
    if (r != 0) return r;
    if (eepromBytesFor(type) == 0) return KV_ERR_BAD_ARGUMENT;
    // A 32-bit field with bit 31 set travels back as the result itself.
    if (type == CV_UINT32 && (v & 0x80000000u) != 0) return static_cast<int>(v);
    out->value.u = v;
    return 0;
}

// Skips hidden rows from `row`; returns the first visible row index.
int skipHidden(const CameraProperty *table, int row) {
    while (table[row].name != nullptr && (table[row].source & PS_HIDDEN) != 0) ++row;
    return row;
}

}  // namespace

const CameraProperty *findProperty(const char *name) {
    if (name == nullptr) return nullptr;
    for (const CameraProperty *p = familyPropertyTable(); p->name != nullptr; ++p)
        if (strcasecmp(p->name, name) == 0) return p;
    return nullptr;
}

int fetchProperty(void *handle, const CameraProperty &row, CameraValue *out) {
    out->type = static_cast<int>(row.type);
    switch (row.source & PS_KIND_MASK) {
    case PS_EEPROM:
        return fetchEeprom(handle, static_cast<uint32_t>(row.getter.arg), row.type, out);
    case PS_REGISTER: {
        int v = kvReadReg(handle, static_cast<int>(row.getter.arg));
        if (v < 0) return v;
        out->value.i = v;
        return 0;
    }
    case PS_HEADER:
        return fetchHeader(handle, static_cast<int>(row.getter.arg), row.type, out);
    case PS_FUNCTION:
        if (row.getter.get == nullptr) return KV_ERR_NO_HANDLER;
        return row.getter.get(handle, out);
    case PS_CONSTANT:
        if (row.type == CV_STRING)
            out->value.s = reinterpret_cast<const char *>(row.getter.arg);
        else
            out->value.u = static_cast<unsigned>(row.getter.arg);
        return 0;
    default:
        return KV_ERR_UNKNOWN_CASE;
    }
}

}  // namespace camctl

extern "C" {

CameraProperty *getPropertyList(void) { return camctl::familyPropertyTable(); }

int kvGetProperty(void *handle, const char *name, CameraValue *out) {
    if (out == nullptr) return KV_ERR_INVALID_VALUE;
    const CameraProperty *row = camctl::findProperty(name);
    if (row == nullptr) return KV_ERR_UNKNOWN_PROPERTY;
    return camctl::fetchProperty(handle, *row, out);
}

int kvSetProperty(void *handle, const char *name, CameraValue *in) {
    if (in == nullptr) return KV_ERR_INVALID_VALUE;
    const CameraProperty *row = camctl::findProperty(name);
    if (row == nullptr) return KV_ERR_UNKNOWN_PROPERTY;
    if (in->type == CV_OWN)
        in->type = static_cast<int>(row->type);
    else if (in->type != static_cast<int>(row->type))
        return KV_ERR_TYPE_MISMATCH;
    if (row->setter == nullptr) return KV_ERR_READ_ONLY;
    return row->setter(handle, in);
}

int kvGetFirstProperty(void *handle, const char **name, CameraValue *out) {
    if (name == nullptr || out == nullptr) return KV_ERR_INVALID_VALUE;
    const CameraProperty *table = camctl::familyPropertyTable();
    camctl::iteratorRow = camctl::skipHidden(table, 0);
    const CameraProperty &row = table[camctl::iteratorRow];
    *name = row.name;
    if (row.name == nullptr) return 0;
    int r = camctl::fetchProperty(handle, row, out);
    if (r < 0) return r;  // the iterator stays on the failing row
    ++camctl::iteratorRow;
    return 1;
}

int kvGetNextProperty(void *handle, const char **name, CameraValue *out) {
    if (name == nullptr || out == nullptr) return KV_ERR_INVALID_VALUE;
    const CameraProperty *table = camctl::familyPropertyTable();
    camctl::iteratorRow = camctl::skipHidden(table, camctl::iteratorRow);
    const CameraProperty &row = table[camctl::iteratorRow];
    *name = row.name;
    if (row.name == nullptr) return 0;
    // Step past the row first, so that a caller can go on after a failing row.
    ++camctl::iteratorRow;
    int r = camctl::fetchProperty(handle, row, out);
    return r < 0 ? r : 1;
}

// Selects a stored LUT through the ActiveLUT property: 0 when the camera took
// it, 32 when it could not (no such property, no LUTs, or a failed write).
int kvSelectLUT(void *handle, int lut) {
    CameraValue v{};
    v.value.i = lut;
    v.type = CV_OWN;
    return kvSetProperty(handle, "ActiveLUT", &v) == 0 ? 0 : KV_NOT_SUPPORTED;
}

}  // extern "C"
