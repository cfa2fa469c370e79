#include "hex_file.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

namespace kvhex {

namespace {

// Largest image a file may declare: well above any EEPROM or LUT, small enough
// that a corrupted size line cannot exhaust memory.
constexpr uint32_t kMaxImageSize = 1u << 20;
constexpr size_t kMaxLineUsed = 79;
constexpr unsigned kEntriesPerLine = 16;

std::string format(const char *fmt, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

void report(const ErrorSink &errors, const std::string &text) {
    if (errors) errors(text);
}

bool getLine(std::istream &in, std::string &line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool isHexText(const std::string &s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!std::isxdigit(c)) return false;
    return true;
}

// Header line "% key : value"; unknown keys are ignored.
void parseHeaderLine(const std::string &line, HexImage &image) {
    unsigned short type = 0;
    unsigned long serial = 0;
    unsigned long checksum = 0;
    unsigned size = 0;
    if (std::sscanf(line.c_str(), "%% Serial : %hu %lu", &type, &serial) == 2) {
        image.typeCode = type;
        image.serial = static_cast<uint32_t>(serial);
    } else if (std::sscanf(line.c_str(), "%% Checksum : %lx", &checksum) == 1) {
        image.checksum = static_cast<uint32_t>(checksum);
    } else if (std::sscanf(line.c_str(), "%% Type : LUT 1/%u", &size) == 1) {
        image.size = size;
        image.lut = true;
    } else if (std::sscanf(line.c_str(), "%% EEPROMSize : %u", &size) == 1) {
        image.size = size;
    }
}

// One data line "aaa: XX XX ... XX"; `lineNo` counts data lines from 1.
int parseDataLine(std::string line, unsigned lineNo, HexImage &image, const ErrorSink &errors) {
    if (line.size() > kMaxLineUsed) line.resize(kMaxLineUsed);
    auto colon = line.find(':');
    if (colon == std::string::npos) {
        report(errors, "Illegal line format, no ':' found");
        return kErrBadLine;
    }
    std::string addrText = line.substr(0, colon);
    while (!addrText.empty() && std::isspace(static_cast<unsigned char>(addrText.back()))) addrText.pop_back();
    while (!addrText.empty() && std::isspace(static_cast<unsigned char>(addrText.front()))) addrText.erase(0, 1);
    if (!isHexText(addrText) || addrText.size() > 8) {
        report(errors, format("could not parse address from line:\n%s", line.c_str()));
        return kErrBadLine;
    }
    unsigned long address = std::stoul(addrText, nullptr, 16);
    // A line carries 16 bytes: one that would run past the end is as illegal as
    // one that starts past it.
    if (address >= image.size || address + kEntriesPerLine > image.size) {
        report(errors, format("illegal address: %03lx", address));
        return kErrBadAddress;
    }
    std::istringstream entries(line.substr(colon + 1));
    std::vector<std::string> tokens;
    for (std::string t; entries >> t;) tokens.push_back(t);
    if (tokens.size() != kEntriesPerLine) {
        report(errors, "bad EOL");
        return kErrBadEntry;
    }
    for (unsigned i = 0; i < kEntriesPerLine; ++i) {
        const std::string &t = tokens[i];
        size_t a = address + i;
        if (t == "--") {
            image.data[a] = 0xFF;
            image.flags[a] = static_cast<uint8_t>((image.flags[a] | kToRead) & ~kToWrite);
        } else if (isHexText(t) && t.size() <= 2) {
            image.data[a] = static_cast<uint8_t>(std::stoul(t, nullptr, 16));
            image.flags[a] |= kToRead | kToWrite;
        } else {
            report(errors, format("HexParse: illegal value in line %d", static_cast<int>(lineNo)));
            return kErrBadEntry;
        }
    }
    return 0;
}

}  // namespace

std::string defaultFileName(uint16_t typeCode, uint32_t serial) {
    return format("%04d-%08d.hex", static_cast<int>(typeCode), static_cast<int>(serial));
}

std::string localDateText() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%x", &tm);
    return buf;
}

void writeHex(std::ostream &out, const HexImage &image, const std::string &dateText) {
    out << "# Korvelt EEPROM dump\n";
    out << "% Date : " << dateText << '\n';
    if (image.lut) {
        // A LUT file belongs to no camera: its size is its only header item.
        out << format("%% Type : LUT 1/%u\n", image.size);
    } else {
        out << format("%% Serial : %04lu %08lu\n", static_cast<unsigned long>(image.typeCode),
                      static_cast<unsigned long>(image.serial));
        out << format("%% Checksum : %0lx\n", static_cast<unsigned long>(image.checksum));
        out << format("%% EEPROMSize : %d\n", static_cast<int>(image.size));
    }
    out << '\n';
    for (uint32_t base = 0; base < image.size; base += kEntriesPerLine) {
        out << format("%03x: ", base);
        for (uint32_t a = base; a < base + kEntriesPerLine; ++a) {
            if (a >= image.size || (image.flags[a] & kOutside))
                out << "-- ";
            else
                out << format("%02X ", image.data[a]);
        }
        out << '\n';
    }
}

bool writeHexFile(const std::string &path, const HexImage &image) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    writeHex(out, image, localDateText());
    out.flush();
    return static_cast<bool>(out);
}

int parseHex(std::istream &in, HexImage &image, const ErrorSink &errors) {
    image.serial = 0;
    image.typeCode = 0;
    image.size = 0;
    image.checksum = 0;
    image.lut = false;
    image.data.clear();
    image.flags.clear();

    std::string line;
    bool haveData = false;
    while (getLine(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '%') {
            parseHeaderLine(line, image);
            continue;
        }
        haveData = true;
        break;
    }
    if (!haveData) return kErrNoData;
    if (image.size == 0) return kErrNoSize;
    if (image.size > kMaxImageSize) {
        report(errors, format("illegal size: %u", image.size));
        return kErrNoSize;
    }
    uint32_t size = image.size;
    image.resize(size);

    unsigned lineNo = 0;
    do {
        if (line.empty() || line[0] == '#') continue;
        int rc = parseDataLine(line, ++lineNo, image, errors);
        if (rc != 0) return rc;
    } while (getLine(in, line));
    return 0;
}

int loadHexFile(const std::string &path, HexImage &image, const ErrorSink &errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return kErrOpen;
    return parseHex(in, image, errors);
}

}  // namespace kvhex
