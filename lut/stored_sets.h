// Spline sets as KVRemote keeps them in its configuration file: a group
// "/LUTSettings/<name>" with "nPoints" and "curveType", and a subgroup "points"
// with "x<i>" and "y<i>". The reading and checking of a stored set is shared by
// the editor's store and by kvctl, which reads the file without the toolkit.
#pragma once

#include "spline.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvlut {

inline constexpr const char *kSetsGroup = "/LUTSettings";
inline constexpr const char *kDefaultSetName = "(default)";

// "/LUTSettings/<name>".
std::string setGroupPath(const std::string &name);

// Empty when `name` may be stored; otherwise why not. "(default)" is the
// built-in set; a '/' would nest groups and "." or ".." would leave
// "/LUTSettings", so such a set could never be listed or loaded again.
std::string checkSetName(const std::string &name);

// Numbers in the file are written in the C locale whatever the program's
// locale is, floats with the shortest text that reads back to the same float.
std::string formatStoredFloat(float value);
std::optional<double> parseStoredNumber(std::string_view text);
std::optional<long> parseStoredInteger(std::string_view text);

// A stored value by group path ("/LUTSettings/x/points") and key, or none.
using StoredValueLookup = std::function<std::optional<std::string>(const std::string &group, const std::string &key)>;

struct StoredSet {
    std::vector<SplinePoint> points;  // empty when refused
    std::string error;                // why it was refused
};

// Reads set `name` through `lookup` and checks it: "nPoints" in 2..16, every
// coordinate key present and a number, and the points fit for a spline.
StoredSet readStoredSet(const StoredValueLookup &lookup, const std::string &name);

// The program's configuration file: $XDG_CONFIG_HOME/KVRemote.conf, or
// ~/.config/KVRemote.conf when that is not set.
std::string programConfigPath();

// Reads set `name` from the configuration file at `path` (the file format of
// the toolkit's file configuration: "[group/path]" lines and "key=value" lines,
// with backslash escapes).
StoredSet readStoredSetFromFile(const std::string &path, const std::string &name);

}  // namespace kvlut
