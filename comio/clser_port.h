// Ports on Camera Link frame grabbers: "clser:LIBRARY:INDEX", the serial channel
// of index INDEX of the Camera Link serial library libclserLIBRARY.so.
#pragma once

#include "port.h"

#include <memory>
#include <string>
#include <vector>

namespace comio {

bool isClserName(const char *name);

// Null when the name is malformed, the library is not found, the index does not
// open, or the port is already open in this process.
std::unique_ptr<Port> openClser(const char *name);

// One name per serial index of every library that opens (or is in use), in the
// order of the search path.
std::vector<std::string> clserPortNames();

}  // namespace comio
