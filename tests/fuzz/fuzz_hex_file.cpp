// The hex-file reader (EEPROM and LUT files): any text must parse or be refused
// with an error code. A file that parses must say what the image holds: each
// data line's values and each header number, read here the plain way, agree
// with the image; and the image writes out and parses back to the same bytes.
#include "hex_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

namespace {

[[noreturn]] void disagree(const char *what, const std::string &line) {
    std::fprintf(stderr, "the parsed image disagrees with the file: %s in \"%s\"\n", what, line.c_str());
    std::abort();
}

// The unsigned numbers of `text` in `base`, as written (no wrapping: 128 bits).
bool numbers(const char *text, int base, unsigned __int128 *out, int count) {
    std::istringstream in(text);
    for (int i = 0; i < count; ++i) {
        std::string t;
        if (!(in >> t)) return false;
        unsigned __int128 v = 0;
        for (char c : t) {
            int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) ? std::tolower(c) - 'a' + 10
                                                                                      : -1;
            if (d < 0) return false;
            v = v * base + static_cast<unsigned>(d);
            if (v >> 64) return true;  // far beyond any field; compares unequal below
        }
        out[i] = v;
    }
    return true;
}

void checkAgainstFile(const std::string &text, const kvhex::HexImage &image) {
    std::istringstream in(text);
    std::string serialLine, sizeLine;         // the last of each: it wins
    std::map<size_t, unsigned __int128> bytes;  // later lines overwrite earlier ones
    std::map<size_t, std::string> lineOf;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (line[0] == '%') {
            std::string key = line.substr(1, colon - 1);
            // The reader's header pattern takes any white space around the key
            // (a blank in a scanf format matches tabs too), so trim all of it.
            key.erase(0, key.find_first_not_of(" \t\n\v\f\r"));
            key.erase(key.find_last_not_of(" \t\n\v\f\r") + 1);
            if (key == "Serial") serialLine = line;
            if (key == "EEPROMSize") sizeLine = line;
            continue;
        }
        unsigned __int128 address = 0;
        if (!numbers(line.substr(0, colon).c_str(), 16, &address, 1)) continue;
        std::istringstream entries(line.substr(colon + 1));
        std::string t;
        for (unsigned i = 0; i < 16 && entries >> t; ++i) {
            unsigned __int128 byte = 0xFF;
            if (t != "--" && !numbers(t.c_str(), 16, &byte, 1)) continue;
            bytes[static_cast<size_t>(address) + i] = byte;
            lineOf[static_cast<size_t>(address) + i] = line;
        }
    }
    unsigned __int128 v[2] = {0, 0};
    if (!serialLine.empty() && numbers(serialLine.c_str() + serialLine.find(':') + 1, 10, v, 2) &&
        (v[0] != image.typeCode || v[1] != image.serial))
        disagree("serial", serialLine);
    if (!sizeLine.empty() && !image.lut && numbers(sizeLine.c_str() + sizeLine.find(':') + 1, 10, v, 1) &&
        v[0] != image.size)
        disagree("size", sizeLine);
    for (const auto &[a, byte] : bytes)
        if (a >= image.size || byte != image.data[a]) disagree("data value", lineOf[a]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    std::istringstream in(text);
    kvhex::HexImage image;
    if (kvhex::parseHex(in, image) != 0) return 0;
    checkAgainstFile(text, image);
    // Images are whole lines of 16 bytes (every EEPROM and LUT size is); the
    // writer's last line of another size would run past the end. The round
    // trip is left to images of real sizes (up to 64 KiB), so that a declared
    // size of a megabyte costs one parse, not three passes.
    if (image.size % 16 != 0 || image.size > (1u << 16)) return 0;
    // Bytes given as "--" are not written again; mark them so the writer does the same.
    for (uint32_t a = 0; a < image.size; ++a)
        if (!(image.flags[a] & kvhex::kToWrite)) image.flags[a] |= kvhex::kOutside;
    std::ostringstream out;
    kvhex::writeHex(out, image, "01/01/26");
    std::istringstream again(out.str());
    kvhex::HexImage back;
    if (kvhex::parseHex(again, back) != 0) std::abort();
    // A LUT file belongs to no camera: it carries no serial or type code.
    bool sameCamera = image.lut || (back.serial == image.serial && back.typeCode == image.typeCode);
    if (back.data != image.data || back.size != image.size || !sameCamera || back.lut != image.lut) std::abort();
    return 0;
}
