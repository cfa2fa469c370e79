/*
 * Maps families to their names and back. parseFamily needs exact text, so "640" matches but "0640"
 * does not.
 */
#include "family.h"

namespace kvfamily {

const char *familyName(Family family) { return family == Family::F640 ? "640" : "1024"; }

std::optional<Family> parseFamily(std::string_view text) {
    for (Family f : kFamilies)
        if (text == familyName(f)) return f;
    return std::nullopt;
}

}  // namespace kvfamily
