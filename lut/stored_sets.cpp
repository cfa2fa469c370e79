/*
 * Supports stored spline sets with name rules, number text independent of locale, and
 * readStoredSet, which fetches every value through a lookup callback and checks the result. For
 * reading the configuration file without the toolkit, parseConfigFile builds a map from group to
 * key to value. The lookup passed to readStoredSet normalises its group path the same way before
 * searching that map.
 */
#include "stored_sets.h"

#include "spline_points_check.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <pwd.h>
#include <unistd.h>

namespace kvlut {

std::string setGroupPath(const std::string &name) { return std::string(kSetsGroup) + "/" + name; }

std::string checkSetName(const std::string &name) {
    if (name.empty()) return "a spline set needs a name";
    // The built-in set's name is reserved.
    if (name == kDefaultSetName) return "Can not overwrite default entries";
    if (name.find('/') != std::string::npos) return "a spline set name cannot contain '/'";
    if (name == "." || name == "..") return "\"" + name + "\" cannot name a spline set";
    return {};
}

std::string formatStoredFloat(float value) {
    char buf[32];
    // to_chars writes the shortest text that reads back to the same float, without using the
    // locale; if it fails, the text is "nan".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("nan");
}

std::optional<double> parseStoredNumber(std::string_view text) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be consumed: "1.5x" and " 1.5" are both refused, since from_chars skips
    // no blanks.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<long> parseStoredInteger(std::string_view text) {
    long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

StoredSet readStoredSet(const StoredValueLookup &lookup, const std::string &name) {
    StoredSet set;
    const std::string group = setGroupPath(name);
    // A set exists only if its "nPoints" key does.
    auto count = lookup(group, "nPoints");
    if (!count) {
        set.error = "no spline set \"" + name + "\" is stored";
        return set;
    }
    auto n = parseStoredInteger(*count);
    // The count is range-checked before it sizes the vector.
    if (!n || *n < 2 || *n > kMaxPoints) {
        set.error = "spline set \"" + name + "\": nPoints must be 2 to " + std::to_string(kMaxPoints) + ", is \"" +
                    *count + "\"";
        return set;
    }
    std::vector<SplinePoint> points(static_cast<size_t>(*n));
    for (long i = 0; i < *n; ++i) {
        for (char axis : {'x', 'y'}) {
            // Builds the keys "x0", "y0", "x1" and so on.
            std::string key = axis + std::to_string(i);
            auto text = lookup(group + "/points", key);
            auto v = text ? parseStoredNumber(*text) : std::nullopt;
            // A missing key and an unreadable number produce different messages.
            if (!v) {
                set.error = "spline set \"" + name + "\": " +
                            (text ? "\"" + key + "\" is not a number" : "\"" + key + "\" is missing");
                return set;
            }
            (axis == 'x' ? points[static_cast<size_t>(i)].x : points[static_cast<size_t>(i)].y) =
                static_cast<float>(*v);
        }
    }
    // The whole set is checked only after every value has been read, and points are stored only
    // when it passes, so a refused set has no points.
    if (std::string bad = checkSplinePoints(points); !bad.empty()) {
        set.error = "spline set \"" + name + "\": " + bad;
        return set;
    }
    set.points = std::move(points);
    return set;
}

std::string programConfigPath() {
    // An empty XDG_CONFIG_HOME counts as unset. After that come HOME and then the password entry;
    // if both fail, the path begins with "/.config".
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0')
        return std::string(xdg) + "/KVRemote.conf";
    std::string home;
    if (const char *h = std::getenv("HOME"); h != nullptr && *h != '\0') {
        home = h;
    } else if (const passwd *pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        home = pw->pw_dir;
    }
    return home + "/.config/KVRemote.conf";
}

namespace {

// Group and key names: a backslash makes the next character literal.
std::string unescapeName(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            // A trailing lone backslash is dropped. "a\]b" gives "a]b".
            if (++i == text.size()) break;
        }
        out += text[i];
    }
    return out;
}

// Values: optionally in double quotes, with \n \r \t \\ \" escapes.
std::string unescapeValue(std::string_view text) {
    std::string out;
    size_t i = 0;
    // In a quoted value the opening quote is skipped and every unescaped quote is dropped; an
    // unquoted value keeps its quotes.
    bool quoted = !text.empty() && text[0] == '"';
    if (quoted) i = 1;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            if (++i == text.size()) break;
            switch (text[i]) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            // An unknown escape yields nothing: "\q" disappears completely.
            default: break;
            }
        } else if (c != '"' || !quoted) {
            out += c;
        }
    }
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// "/a//b/" -> "/a/b": the form the lookups use.
std::string normalGroup(const std::string &path) {
    std::string out;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/') ++i;
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        // Empty segments are skipped, so "" and "/" both normalise to "", the root group.
        if (j > i) out += "/" + path.substr(i, j - i);
        i = j;
    }
    return out;
}

using FileEntries = std::map<std::string, std::map<std::string, std::string>>;

FileEntries parseConfigFile(std::istream &in) {
    FileEntries entries;
    std::string group;  // "" is the root
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        // A fixed three-byte prefix is stripped from the first line only.
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        first = false;
        size_t p = 0;
        while (p < line.size() && isBlank(line[p])) ++p;
        if (p == line.size() || line[p] == ';' || line[p] == '#') continue;
        if (line[p] == '[') {
            size_t e = p + 1;
            while (e < line.size() && line[e] != ']') {
                // A backslash makes the next character part of the name, so an escaped ']' does
                // not close the group.
                if (line[e] == '\\') ++e;
                ++e;
            }
            if (e >= line.size()) continue;  // no closing bracket: not a group line
            // The leading "/" gives group lines the same form as the lookup paths;
            // "[LUTSettings/x]" becomes "/LUTSettings/x".
            group = normalGroup("/" + unescapeName(std::string_view(line).substr(p + 1, e - p - 1)));
            continue;
        }
        size_t e = p;
        while (e < line.size() && line[e] != '=') {
            // An escaped '=' stays part of the key.
            if (line[e] == '\\' && e + 1 < line.size()) ++e;
            ++e;
        }
        if (e >= line.size()) continue;  // no '=': the toolkit skips such lines too
        size_t keyEnd = e;
        while (keyEnd > p && isBlank(line[keyEnd - 1])) --keyEnd;
        std::string key = unescapeName(std::string_view(line).substr(p, keyEnd - p));
        size_t v = e + 1;
        while (v < line.size() && isBlank(line[v])) ++v;
        std::string_view value = std::string_view(line).substr(v);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.remove_suffix(1);
        // A repeated key in the same group keeps its last value.
        entries[group][key] = unescapeValue(value);
    }
    return entries;
}

}  // namespace

StoredSet readStoredSetFromFile(const std::string &path, const std::string &name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return StoredSet{{}, "cannot read " + path};
    FileEntries entries = parseConfigFile(in);
    return readStoredSet(
        [&](const std::string &group, const std::string &key) -> std::optional<std::string> {
            auto g = entries.find(normalGroup(group));
            if (g == entries.end()) return std::nullopt;
            auto k = g->second.find(key);
            if (k == g->second.end()) return std::nullopt;
            return k->second;
        },
        name);
}

}  // namespace kvlut
