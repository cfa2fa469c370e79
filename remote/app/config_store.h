// The program's configuration store: a wxFileConfig named "KVRemote" in the
// XDG layout (~/.config/KVRemote.conf). Needs only the toolkit's base library,
// so the stores built on it are tested without a display.
#pragma once

#include <wx/confbase.h>

#include <memory>

namespace kvremote {

std::unique_ptr<wxConfigBase> openConfig();

}  // namespace kvremote
