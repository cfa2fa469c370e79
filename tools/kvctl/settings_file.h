// The settings file: "Name = value" lines, '#' comments, blank lines. Parsed
// and checked whole before anything is applied.
#pragma once

#include "camctl.h"
#include "property_values.h"

#include <string>
#include <string_view>
#include <vector>

namespace kvctl {

// What a settings file may name: a property with a setter that enumeration
// shows, or a timing row with a setter (the 640 family's ExposureTime, which
// its SensorExposure row carries in saved files).
bool writableSetting(const CameraProperty &row);

// What settings save writes: a property with a setter that enumeration shows.
bool savedSetting(const CameraProperty &row);

struct Setting {
    const CameraProperty *row;
    ParsedValue value;
    int line;
};

// Parses the text of settings file `name` into *settings, in file order. The
// exit status: kExitOk, or kExitFailed after reporting the first bad line on
// stderr ("kvctl: NAME:LINE: why"); a NUL byte, an unknown or read-only name,
// a name given twice or a value that does not parse is a bad line. With
// `camera`, values are parsed in the type the camera reports them in
// (valueType); without, in the row's type.
int parseSettings(std::string_view text, const std::string &name, std::vector<Setting> *settings,
                  void *camera = nullptr);

// Reads the file at `path` (at most 1 MiB) and parses it as above.
int readSettings(const std::string &path, std::vector<Setting> *settings, void *camera = nullptr);

}  // namespace kvctl
