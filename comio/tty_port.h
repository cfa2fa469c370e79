// Ports that are tty devices (serial adapters, pseudo-terminals).
#pragma once

#include "port.h"

#include <memory>

namespace comio {

// Opens `path` as a raw 8N1 line without flow control, locked against every other
// opener. Null when the path is missing, not a tty, or in use.
std::unique_ptr<Port> openTty(const char *path);

}  // namespace comio
