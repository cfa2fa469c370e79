/*
 * Moves LUT bytes to and from hex files through a HexImage. Writing flags every byte kToWrite and
 * sets lut, so the writer emits every value under the LUT header. Reading parses the whole file
 * first and accepts it only when its size matches the LUT.
 */
#include "lut_file.h"

#include <algorithm>
#include <cctype>

namespace kvhex {

int WriteLUTHexFile(const std::string &path, const uint8_t *bytes, size_t count) {
    HexImage image;
    image.resize(static_cast<uint32_t>(count));
    image.lut = true;
    std::copy(bytes, bytes + count, image.data.begin());
    // No address carries kOutside, so no entry is printed as "--".
    std::fill(image.flags.begin(), image.flags.end(), kToWrite);
    return writeHexFile(path, image) ? 0 : kErrOpen;
}

int ReadLUTHexFile(const std::string &path, size_t entries, std::vector<uint8_t> &lut, const ErrorSink &errors) {
    HexImage image;
    int rc = loadHexFile(path, image, errors);
    if (rc != 0) return rc;
    // The size is checked before the assignment, so a refused file leaves `lut` untouched.
    if (image.size != entries) {
        if (errors)
            errors("the LUT file holds " + std::to_string(image.size) + " entries; the LUT has " +
                   std::to_string(entries));
        return kErrLutSize;
    }
    lut.assign(image.data.begin(), image.data.end());
    return 0;
}

bool isHexFileName(const std::string &path) {
    if (path.size() < 4) return false;
    // Only the last four characters are compared after lowercasing, so "CURVE.HEX" matches.
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".hex";
}

}  // namespace kvhex
