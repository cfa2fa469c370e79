/*
 * Returns the first directory that holds kvremote.hhp, trying $KVREMOTE_HELP, then KV_HELP_DIR,
 * then KV_HELP_BUILD_DIR, and skipping empty ones.
 */
#include "help_book.h"

#include <wx/filefn.h>
#include <wx/utils.h>

namespace kvremote {

wxString helpBookPath() {
    wxString candidates[3];
    wxGetEnv("KVREMOTE_HELP", &candidates[0]);
    candidates[1] = KV_HELP_DIR;
    candidates[2] = KV_HELP_BUILD_DIR;
    for (const auto &dir : candidates) {
        if (dir.empty()) continue;
        wxString book = dir + "/kvremote.hhp";
        if (wxFileExists(book)) return book;
    }
    return {};
}

}  // namespace kvremote
