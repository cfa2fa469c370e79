#include "config_store.h"

#include "startup_rules.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace kvremote {

std::unique_ptr<wxConfigBase> openConfig() {
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    // wxFileConfig does not create the folder of its file; a fresh home has no
    // ~/.config yet, and the settings would silently not be kept.
    wxFileName file(wxFileConfig::GetLocalFileName(kAppName));
    if (!file.DirExists()) file.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return std::make_unique<wxFileConfig>(kAppName, wxEmptyString, wxEmptyString, wxEmptyString,
                                          wxCONFIG_USE_LOCAL_FILE);
}

}  // namespace kvremote
