// Ports on network serial servers: "socket://HOST:PORT", a raw TCP byte stream.
#pragma once

#include "port.h"

#include <memory>
#include <string>

namespace comio {

inline constexpr const char *kSocketPrefix = "socket://";

bool isSocketName(const char *name);

// Splits "socket://HOST:PORT" (HOST may be "[v6 address]"). False when malformed.
bool parseSocketName(const char *name, std::string &host, std::string &port);

// Connects within the connect time-out (COMIO_CONNECT_TIMEOUT_MS, default 3000).
// Null when the name is malformed or no server answers in time.
std::unique_ptr<Port> openSocket(const char *name);

}  // namespace comio
