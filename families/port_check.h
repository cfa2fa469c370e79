// Why a port cannot be opened, told apart for the user: a path that does not
// exist, one that is not a serial port, one that another program holds (its
// lock, or the tty's exclusive mode).
#pragma once

#include <string>

namespace kvfamily {

// A sentence naming the port and its problem, or empty when the path looks
// like a free serial port (or names a kind of port that is no file, such as
// "socket://host:port"): then only the open itself can tell.
std::string portProblem(const std::string &port);

}  // namespace kvfamily
