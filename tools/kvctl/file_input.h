// Reading a whole input file (LUT bytes, settings) with its errors and a size
// limit: a directory, an unreadable file or a device without end is refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kvctl {

// The bytes of `path`, at most `limit` of them. On failure nullopt, with the
// reason in *error ("is a directory", "larger than N bytes", the system's text).
std::optional<std::string> readWholeFile(const std::string &path, size_t limit, std::string *error);

}  // namespace kvctl
