// Builders for property table rows, one per source kind, shared by both tables.
#pragma once

#include "camctl.h"

#include <cstdint>

namespace camctl::rows {

// Short flag for table rows: OR it into a row's flags to keep that row out of enumeration.
constexpr uint32_t H = PS_HIDDEN;

// Not constexpr, because the pointer-to-integer cast cannot appear in a constant expression.
// fetchProperty returns the pointer only for rows of type CV_STRING.
inline CameraProperty constant(const char *name, uint32_t type, const char *text) {
    return {name, PS_CONSTANT, type, {reinterpret_cast<uintptr_t>(text)}, nullptr};
}
constexpr CameraProperty eeprom(const char *name, uint32_t flags, uint32_t type, uintptr_t addr) {
    return {name, PS_EEPROM | flags, type, {addr}, nullptr};
}
constexpr CameraProperty reg(const char *name, uint32_t type, uintptr_t reg, CameraPropertyFn set) {
    return {name, PS_REGISTER, type, {reg}, set};
}
constexpr CameraProperty header(const char *name, uint32_t flags, uint32_t type, int field) {
    return {name, PS_HEADER | flags, type, {static_cast<uintptr_t>(field)}, nullptr};
}
inline CameraProperty function(const char *name, uint32_t flags, uint32_t type, CameraPropertyFn get,
                               CameraPropertyFn set) {
    // Brace initialisation sets only the union's first member, arg, so the get pointer is stored
    // afterwards.
    CameraProperty p{name, PS_FUNCTION | flags, type, {0}, set};
    p.getter.get = get;
    return p;
}

}  // namespace camctl::rows
