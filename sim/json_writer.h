// The few pieces of JSON the simulator's state dump needs: numbers, strings
// without escapes, and arrays of numbers.
#pragma once

#include <cstddef>
#include <ostream>
#include <string_view>

namespace kvsim::json {

template <typename Range>
void array(std::ostream &out, const Range &values) {
    out << '[';
    bool first = true;
    for (const auto &v : values) {
        if (!first) out << ',';
        first = false;
        out << static_cast<long long>(v);
    }
    out << ']';
}

// Writes `"key":` after a comma unless it is the object's first member.
inline void key(std::ostream &out, std::string_view name, bool first = false) {
    if (!first) out << ',';
    out << '"' << name << "\":";
}

}  // namespace kvsim::json
