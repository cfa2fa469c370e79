// The configuration store of KVRemote: a wxFileConfig named "KVRemote" in the
// XDG layout (~/.config/KVRemote.conf), with the main-window geometry under
// "/WindowPositions/MainWindow" and the expert entry at the root.
#pragma once

#include "config_store.h"

class wxFrame;

namespace kvremote {

// Moves and sizes `frame` to the stored geometry when all four keys exist.
// True when it did.
bool restoreMainGeometry(wxConfigBase &config, wxFrame &frame);
void saveMainGeometry(wxConfigBase &config, const wxFrame &frame);

// Expert mode: the root entry exists and is non-zero.
bool readExpert(wxConfigBase &config);

}  // namespace kvremote
