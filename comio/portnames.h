// Ordering of port names: ttyUSB2 before ttyUSB10.
#pragma once

#include <string>
#include <vector>

namespace comio {

// Compares names piecewise, digit runs by their number.
bool portNameLess(const std::string &a, const std::string &b);

void sortPortNames(std::vector<std::string> &names);

}  // namespace comio
