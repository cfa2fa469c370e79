// kvctl settings save|load: every writable property as "Name = value" lines,
// applied back in table order.
#include "camctl.h"
#include "command.h"
#include "property_values.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace kvctl {
namespace {

bool writable(const CameraProperty &row) { return row.setter != nullptr && (row.source & PS_HIDDEN) == 0; }

int settingsSave(Session &session, Args args) {
    if (args.size() != 1) return usageError("settings save needs FILE");
    std::ostringstream text;
    text << "# camera settings: Name = value, applied in table order by kvctl settings load\n";
    int status = kExitOk;
    for (const CameraProperty *row = getPropertyList(); row->name != nullptr; ++row) {
        if (!writable(*row)) continue;
        CameraValue v{};
        int r = kvGetProperty(session.camera, row->name, &v);
        if (r == KV_NOT_SUPPORTED) {
            text << "# " << row->name << ": not available on this camera\n";
        } else if (r != 0) {
            status = reportError(std::string("settings save: ") + row->name, r);
            text << "# " << row->name << ": " << kvGetErrorString(r) << "\n";
        } else {
            text << row->name << " = " << formatValue(*row, v, true) << "\n";
        }
    }
    // Written only once every property has been read.
    std::ofstream out(args[0], std::ios::trunc);
    out << text.str();
    out.close();
    if (!out) {
        std::fprintf(stderr, "kvctl: cannot write %s\n", args[0].c_str());
        return kExitFailed;
    }
    return status;
}

struct Setting {
    const CameraProperty *row;
    ParsedValue value;
    int line;
};

// Reads and checks the whole file; nothing is applied when any line is wrong.
int readSettings(const std::string &path, std::vector<Setting> *settings) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "kvctl: cannot read %s\n", path.c_str());
        return kExitFailed;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        auto bad = [&](const std::string &why) {
            std::fprintf(stderr, "kvctl: %s:%d: %s\n", path.c_str(), number, why.c_str());
            return kExitFailed;
        };
        size_t eq = line.find('=');
        if (eq == std::string::npos) return bad("expected \"Name = value\"");
        std::string name = line.substr(start, eq - start);
        name.erase(name.find_last_not_of(" \t") + 1);
        const CameraProperty *row = findRow(name);
        if (row == nullptr) return bad(std::string(kvGetErrorString(KV_ERR_UNKNOWN_PROPERTY)) + " \"" + name + "\"");
        if (!writable(*row)) return bad(std::string(row->name) + " cannot be written");
        for (const Setting &s : *settings)
            if (s.row == row) return bad(std::string(row->name) + " is given twice (first on line " + std::to_string(s.line) + ")");
        std::string error;
        auto value = parseValue(*row, line.substr(eq + 1), &error);
        if (!value) return bad(std::string(row->name) + ": " + error);
        settings->push_back({row, std::move(*value), number});
    }
    return kExitOk;
}

int settingsLoad(Session &session, Args args) {
    if (args.size() != 1) return usageError("settings load needs FILE");
    std::vector<Setting> settings;
    if (int s = readSettings(args[0], &settings); s != kExitOk) return s;
    // Table order, whatever the file's order: later rows may depend on earlier ones.
    std::stable_sort(settings.begin(), settings.end(),
                     [](const Setting &a, const Setting &b) { return rowIndex(a.row) < rowIndex(b.row); });
    int status = kExitOk;
    for (Setting &s : settings) {
        int r = kvSetProperty(session.camera, s.row->name, s.value.record());
        if (r < 0 || r == KV_NOT_SUPPORTED)
            status = reportError(std::string("settings load: ") + s.row->name, r);
        else if (r != 0)
            std::fprintf(stderr, "kvctl: %s: the camera corrected the value\n", s.row->name);
    }
    return status;
}

const Command commands[] = {
    {"settings save", "FILE", "write every writable property to a settings file", true, settingsSave},
    {"settings load", "FILE", "apply a settings file", true, settingsLoad},
};

}  // namespace

std::span<const Command> settingsCommands() { return commands; }

}  // namespace kvctl
