/*
 * Saves and restores the main window's position and size, and reads the expert flag, through a
 * wxConfigBase. Each function first sets the config's current path, because the geometry keys live
 * under the main-window group and the expert entry sits at the root.
 */
#include "app_config.h"

#include "startup_rules.h"

#include <wx/frame.h>

namespace kvremote {

bool restoreMainGeometry(wxConfigBase &config, wxFrame &frame) {
    config.SetPath(kMainWindowPath);
    long v[4];
    const char *keys[] = {"x", "y", "w", "h"};
    for (int i = 0; i < 4; ++i)
        if (!config.Read(keys[i], &v[i])) return false;
    // The stored values are clamped before use, so a saved position from another screen layout is
    // not applied as it stands.
    Geometry g = clampGeometry(Geometry{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                                        static_cast<int>(v[3])});
    frame.SetSize(g.x, g.y, g.w, g.h, wxSIZE_AUTO_WIDTH | wxSIZE_AUTO_HEIGHT);
    return true;
}

void saveMainGeometry(wxConfigBase &config, const wxFrame &frame) {
    config.SetPath(kMainWindowPath);
    wxPoint p = frame.GetPosition();
    wxSize s = frame.GetSize();
    config.Write("x", static_cast<long>(p.x));
    config.Write("y", static_cast<long>(p.y));
    config.Write("w", static_cast<long>(s.x));
    config.Write("h", static_cast<long>(s.y));
    // Flush writes the four entries to the store now rather than when the config object is
    // destroyed.
    config.Flush();
}

bool readExpert(wxConfigBase &config) {
    config.SetPath("/");
    long v = 0;
    return config.Read(kExpertKey, &v) && v != 0;
}

}  // namespace kvremote
