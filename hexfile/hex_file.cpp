#include "hex_file.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
// The longest line a hex file may hold (data lines are 53 characters and more).
// A longer line is refused whole: cutting it would change the last value.
constexpr size_t kMaxLine = 79;
constexpr unsigned kEntriesPerLine = 16;
// Lines beyond those of the largest image and a generous number of comments
// and blank lines: a file without end (a device, a pipe) is refused, not read.
constexpr unsigned kMaxLines = kMaxImageSize / kEntriesPerLine + 4096;

std::string format(const char *fmt, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

void report(const ErrorSink &errors, const std::string &text) {
    if (errors) errors(text);
}

enum class Line { Read, End, TooLong };

// Reads one line without its LF (and CR) but never more than kMaxLine + 2
// characters, so that a file without line ends cannot fill memory.
Line getLine(std::istream &in, std::string &line) {
    line.clear();
    std::istream::int_type c;
    while ((c = in.get()) != std::istream::traits_type::eof()) {
        if (c == '\n') break;
        if (line.size() > kMaxLine) return Line::TooLong;
        line.push_back(static_cast<char>(c));
    }
    if (c == std::istream::traits_type::eof() && line.empty()) return Line::End;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line.size() > kMaxLine ? Line::TooLong : Line::Read;
}

bool isHexText(const std::string &s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!std::isxdigit(c)) return false;
    return true;
}

// The text after "% <key> :" (blanks skipped), or null for another key.
const char *valueOf(const std::string &line, const char *key) {
    std::string pattern = std::string("%% ") + key + " :%n";
    int n = -1;
    std::sscanf(line.c_str(), pattern.c_str(), &n);
    if (n < 0) return nullptr;
    const char *p = line.c_str() + n;
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// An unsigned number at p in `base`, at most `max`, followed by a blank or the
// end; p moves past it and its blanks. False for anything else, so that a
// number too large for its field is refused rather than wrapped.
bool takeNumber(const char *&p, int base, unsigned long long max, unsigned long long &out) {
    if (base == 16 ? !std::isxdigit(static_cast<unsigned char>(*p)) : !std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    char *end = nullptr;
    errno = 0;
    out = std::strtoull(p, &end, base);
    if (errno != 0 || out > max || (*end != '\0' && *end != ' ' && *end != '\t')) return false;
    p = end;
    while (*p == ' ' || *p == '\t') ++p;
    return true;
}

// Header line "% key : value": 0, or an error for a known key whose value does
// not fit its field. Unknown keys (the date, comments) are ignored.
int parseHeaderLine(const std::string &line, HexImage &image, const ErrorSink &errors) {
    unsigned long long type = 0, serial = 0, checksum = 0, size = 0;
    const char *p = nullptr;
    if ((p = valueOf(line, "Serial")) != nullptr) {
        if (!takeNumber(p, 10, 0xFFFF, type) || !takeNumber(p, 10, 0xFFFFFFFFu, serial) || *p != '\0') {
            report(errors, format("illegal serial line: %s", line.c_str()));
            return kErrBadLine;
        }
        image.typeCode = static_cast<uint16_t>(type);
        image.serial = static_cast<uint32_t>(serial);
    } else if ((p = valueOf(line, "Checksum")) != nullptr) {
        if (!takeNumber(p, 16, 0xFFFFFFFFu, checksum) || *p != '\0') {
            report(errors, format("illegal checksum line: %s", line.c_str()));
            return kErrBadLine;
        }
        image.checksum = static_cast<uint32_t>(checksum);
    } else if ((p = valueOf(line, "Type")) != nullptr) {
        if (std::strncmp(p, "LUT 1/", 6) != 0) return 0;
        p += 6;
        if (!takeNumber(p, 10, kMaxImageSize, size) || *p != '\0') {
            report(errors, format("illegal size: %s", line.c_str()));
            return kErrNoSize;
        }
        image.size = static_cast<uint32_t>(size);
        image.lut = true;
    } else if ((p = valueOf(line, "EEPROMSize")) != nullptr) {
        if (!takeNumber(p, 10, kMaxImageSize, size) || *p != '\0') {
            report(errors, format("illegal size: %s", line.c_str()));
            return kErrNoSize;
        }
        image.size = static_cast<uint32_t>(size);
    }
    return 0;
}

// One data line "aaa: XX XX ... XX"; `lineNo` counts data lines from 1.
int parseDataLine(const std::string &line, unsigned lineNo, HexImage &image, const ErrorSink &errors) {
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
    unsigned lines = 0;
    // Every line is checked for its length and counted before it is used.
    auto next = [&]() -> int {
        if (++lines > kMaxLines) {
            report(errors, "too many lines");
            return kErrBadLine;
        }
        switch (getLine(in, line)) {
        case Line::Read: return 1;
        case Line::End: return 0;
        case Line::TooLong: break;
        }
        report(errors, format("line %u is longer than %u characters", lines, static_cast<unsigned>(kMaxLine)));
        return kErrBadLine;
    };
    int got = 0;
    while ((got = next()) > 0) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '%') {
            if (int rc = parseHeaderLine(line, image, errors); rc != 0) return rc;
            continue;
        }
        haveData = true;
        break;
    }
    if (got < 0) return got;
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
    } while ((got = next()) > 0);
    return got;
}

int loadHexFile(const std::string &path, HexImage &image, const ErrorSink &errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return kErrOpen;
    return parseHex(in, image, errors);
}

}  // namespace kvhex
