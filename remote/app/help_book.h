// Where the HTML help book (kvremote.hhp) lives: $KVREMOTE_HELP, the installed
// copy, or the source tree for builds that were not installed.
#pragma once

#include <wx/string.h>

namespace kvremote {

// Path of kvremote.hhp, empty when none is found.
wxString helpBookPath();

}  // namespace kvremote
