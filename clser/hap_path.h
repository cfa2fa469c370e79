// Where the board's support files live: the folder holding 2s300e/qsd640cu2.bit.
#pragma once

#include <optional>
#include <string>

namespace clser {

inline constexpr const char *kHapPathVariable = "QSD640CU2_HAP_PATH";
inline constexpr const char *kConfigFile = "/etc/qsd640cu2.conf";

// The folder from QSD640CU2_HAP_PATH, else from the key hap_path in
// `configFile` (lines "key = value"; blank lines and lines starting with '#'
// are ignored; surrounding blanks and one pair of double quotes around the value
// are dropped). An empty value counts as not set.
std::optional<std::string> hapPath(const std::string &configFile);

// The file the configuration is read from; tests point it elsewhere.
const std::string &configFilePath();
void setConfigFilePath(std::string path);

// The FPGA bitstream below `folder`.
std::string bitstreamPath(const std::string &folder);

}  // namespace clser
