/*
 * Orders port names naturally: other characters compare one by one, and runs of digits compare as
 * numbers once leading zeros are stripped.
 */
#include "portnames.h"

#include <algorithm>
#include <cctype>

namespace comio {

bool portNameLess(const std::string &a, const std::string &b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        bool da = std::isdigit(static_cast<unsigned char>(a[i]));
        bool db = std::isdigit(static_cast<unsigned char>(b[j]));
        if (da && db) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            // Strips leading zeros but keeps one digit, so "000" becomes "0". Runs then compare by
            // length and then as text, so "2" sorts before "10", and "07" equals "7".
            na.erase(0, std::min(na.find_first_not_of('0'), na.size() - 1));
            nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size() - 1));
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // When one name runs out first, the name with fewer characters left sorts first.
    return a.size() - i < b.size() - j;
}

void sortPortNames(std::vector<std::string> &names) {
    std::sort(names.begin(), names.end(), portNameLess);
}

}  // namespace comio
