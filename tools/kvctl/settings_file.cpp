/*
 * Turns the text of a settings file into Setting records, one per "Name = value" line. It stops at
 * the first bad line with a message naming the file and the line. readSettings loads the whole
 * file, up to a size limit, and passes it to parseSettings. writableSetting decides which rows a
 * file may name.
 */
#include "settings_file.h"

#include "command.h"
#include "file_input.h"
#include "timing_rows.h"

#include <cstdio>

namespace kvctl {
namespace {

// size_t{1} << 20 is 1048576 bytes, 1 MiB.
constexpr size_t kMaxSettingsFile = size_t{1} << 20;

}  // namespace

bool writableSetting(const CameraProperty &row) {
    // Hidden rows are refused unless they are timing rows, so the 640 family's hidden
    // ExposureTime, which has a setter, can still be named.
    return row.setter != nullptr && ((row.source & PS_HIDDEN) == 0 || isTimingRow(&row));
}

bool savedSetting(const CameraProperty &row) { return row.setter != nullptr && (row.source & PS_HIDDEN) == 0; }

int parseSettings(std::string_view text, const std::string &name, std::vector<Setting> *settings,
                  void *camera) {
    int number = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        ++number;
        size_t lf = text.find('\n', pos);
        // The last line need not end in a newline; lf - pos leaves the newline itself out.
        std::string line(text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos));
        pos = lf == std::string_view::npos ? text.size() : lf + 1;
        auto bad = [&](const std::string &why) {
            std::fprintf(stderr, "kvctl: %s:%d: %s\n", name.c_str(), number, why.c_str());
            return kExitFailed;
        };
        // Text after a NUL would be dropped unseen by every C string below.
        if (line.find('\0') != std::string::npos) return bad("contains a NUL byte");
        // A line of only blanks, tabs and CRs is skipped, and so is one whose first other
        // character is '#'; counting CR as a blank also covers CRLF files.
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos || eq < start) return bad("expected \"Name = value\"");
        std::string key = line.substr(start, eq - start);
        // For an empty key find_last_not_of gives npos, and npos + 1 wraps to 0, so erase leaves
        // the key empty and findRow is asked for "".
        key.erase(key.find_last_not_of(" \t") + 1);
        const CameraProperty *row = findRow(key);
        if (row == nullptr) return bad(std::string(kvGetErrorString(KV_ERR_UNKNOWN_PROPERTY)) + " \"" + key + "\"");
        if (!writableSetting(*row)) return bad(std::string(row->name) + " cannot be written");
        // Duplicates are found by row pointer, not by spelling.
        for (const Setting &s : *settings)
            if (s.row == row)
                return bad(std::string(row->name) + " is given twice (first on line " + std::to_string(s.line) + ")");
        std::string error;
        // The text after '=' goes to parseValue untrimmed.
        auto value = parseValue(*row, line.substr(eq + 1), &error, valueType(camera, *row));
        if (!value) return bad(std::string(row->name) + ": " + error);
        // number counts every line from 1, blank and comment lines included, so it matches what an
        // editor shows.
        settings->push_back({row, std::move(*value), number});
    }
    return kExitOk;
}

int readSettings(const std::string &path, std::vector<Setting> *settings, void *camera) {
    std::string error;
    auto text = readWholeFile(path, kMaxSettingsFile, &error);
    if (!text) {
        std::fprintf(stderr, "kvctl: cannot read %s: %s\n", path.c_str(), error.c_str());
        return kExitFailed;
    }
    return parseSettings(*text, path, settings, camera);
}

}  // namespace kvctl
