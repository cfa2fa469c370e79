/*
 * Finds the folder of the board's support files. A non-empty environment variable wins; otherwise
 * the hap_path key is read from a simple key = value file. The file's path is a process-wide
 * setting that tests can replace, and bitstreamPath appends the fixed bitstream location below the
 * folder.
 */
#include "hap_path.h"

#include <cstdlib>
#include <fstream>

namespace clser {

namespace {

std::string trim(const std::string &s) {
    const char *blanks = " \t\r\n";
    size_t first = s.find_first_not_of(blanks);
    // An all-blank line has no first non-blank character, so it trims to empty and is then skipped
    // as a blank line.
    if (first == std::string::npos) return {};
    size_t last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

std::optional<std::string> fromConfigFile(const std::string &configFile) {
    std::ifstream in(configFile);
    // A file that cannot be opened counts the same as one without the key.
    if (!in) return std::nullopt;
    std::optional<std::string> found;
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        // Lines without '=' and lines with other keys are skipped; the key is trimmed, so "
        // hap_path = x" still matches.
        if (eq == std::string::npos || trim(line.substr(0, eq)) != "hap_path") continue;
        std::string value = trim(line.substr(eq + 1));
        // Only a matching pair is stripped: "abc" becomes abc, but a value with just a leading
        // quote keeps it.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        found = value;  // the last assignment wins, as in most configuration files
    }
    // A last assignment with an empty value hides any earlier non-empty one.
    if (found && found->empty()) return std::nullopt;
    return found;
}

std::string &configFileSetting() {
    static std::string path = kConfigFile;
    return path;
}

}  // namespace

std::optional<std::string> hapPath(const std::string &configFile) {
    if (const char *env = std::getenv(kHapPathVariable); env != nullptr && *env != '\0') return std::string(env);
    return fromConfigFile(configFile);
}

const std::string &configFilePath() { return configFileSetting(); }

void setConfigFilePath(std::string path) { configFileSetting() = std::move(path); }

std::string bitstreamPath(const std::string &folder) {
    std::string path = folder;
    // A separator is added only when missing: /opt/hap and /opt/hap/ both give
    // /opt/hap/2s300e/qsd640cu2.bit, and an empty folder gives /2s300e/qsd640cu2.bit.
    if (path.empty() || path.back() != '/') path += '/';
    return path + "2s300e/qsd640cu2.bit";
}

}  // namespace clser
