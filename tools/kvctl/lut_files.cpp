/*
 * Moves LUT bytes between files and memory, choosing the format by file name: a name ending in
 * ".hex" uses the kvhex LUT hex format, and any other name uses raw bytes. writeLUTFile takes the
 * output's name and readLUTFile the input's. Both return an exit status and print any problem on
 * stderr. Raw input is read whole under a size cap and must hold exactly the expected number of
 * entries.
 */
#include "lut_files.h"

#include "command.h"
#include "file_input.h"
#include "lut_file.h"
#include "output_file.h"

#include <cstdio>
#include <algorithm>
#include <sstream>

namespace kvctl {
namespace {

// Far above the largest LUT (2^15 entries): a larger file is refused unread.
constexpr size_t kMaxLUTFile = size_t{1} << 20;

}  // namespace

int writeLUTFile(OutputFile &out, std::span<const uint8_t> lut) {
    // Standard output ("-") always gets raw bytes.
    if (out.path() == "-" || !kvhex::isHexFileName(out.path()))
        return out.write(std::string_view(reinterpret_cast<const char *>(lut.data()), lut.size()));
    kvhex::HexImage image;
    image.resize(static_cast<uint32_t>(lut.size()));
    image.lut = true;
    std::copy(lut.begin(), lut.end(), image.data.begin());
    // Every byte is flagged to be written, and the image is marked as a LUT before it is written
    // with the local date text.
    std::fill(image.flags.begin(), image.flags.end(), kvhex::kToWrite);
    std::ostringstream text;
    kvhex::writeHex(text, image, kvhex::localDateText());
    return out.write(text.str());
}

int readLUTFile(const std::string &path, size_t entries, std::vector<uint8_t> &lut) {
    if (kvhex::isHexFileName(path)) {
        std::string problem;
        // Only the first problem the reader reports is kept for the message.
        int rc = kvhex::ReadLUTHexFile(path, entries, lut, [&](const std::string &t) {
            if (problem.empty()) problem = t;
        });
        if (rc == 0) return kExitOk;
        if (rc == kvhex::kErrOpen)
            std::fprintf(stderr, "kvctl: cannot read %s\n", path.c_str());
        else if (rc == kvhex::kErrLutSize)
            std::fprintf(stderr, "kvctl: %s: %s\n", path.c_str(), problem.c_str());
        else
            std::fprintf(stderr, "kvctl: %s is no valid LUT hex file (error %d)%s%s\n", path.c_str(), rc,
                         problem.empty() ? "" : ": ", problem.c_str());
        return kExitFailed;
    }
    std::string error;
    auto text = readWholeFile(path, kMaxLUTFile, &error);
    if (!text) {
        std::fprintf(stderr, "kvctl: cannot read %s: %s\n", path.c_str(), error.c_str());
        return kExitFailed;
    }
    std::vector<uint8_t> bytes(text->begin(), text->end());
    // For example, a 256-byte file for a 1024-entry LUT is refused, and lut is left unchanged.
    if (bytes.size() != entries) {
        std::fprintf(stderr, "kvctl: %s holds %zu bytes; this camera's LUT has %zu entries\n", path.c_str(),
                     bytes.size(), entries);
        return kExitFailed;
    }
    lut = std::move(bytes);
    return kExitOk;
}

}  // namespace kvctl
