// kvctl settings save|load: every writable property as "Name = value" lines,
// applied back in table order.
#include "camctl.h"
#include "command.h"
#include "output_file.h"
#include "property_values.h"
#include "settings_file.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace kvctl {
namespace {

int settingsSave(Session &session, Args args) {
    if (args.size() != 1) return usageError("settings save needs FILE");
    auto out = OutputFile::open(args[0]);
    if (!out) return kExitFailed;
    std::ostringstream text;
    text << "# camera settings: Name = value, applied in table order by kvctl settings load\n";
    int status = kExitOk;
    for (const CameraProperty *row = getPropertyList(); row->name != nullptr; ++row) {
        if (!writableSetting(*row)) continue;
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
    if (int s = out->write(text.str()); s != kExitOk) return s;
    return status;
}

int settingsLoad(Session &session, Args args) {
    if (args.size() != 1) return usageError("settings load needs FILE");
    std::vector<Setting> settings;
    if (int s = readSettings(args[0], &settings, session.camera); s != kExitOk) return s;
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
