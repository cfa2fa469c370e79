// Builds FPGA configuration files for the tests: a preamble, keyed fields 'a'
// to 'd' with 2-byte big-endian lengths, then 'e' with a 4-byte length and data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace clsertest {

using Bytes = std::vector<uint8_t>;

inline void appendField(Bytes &out, char key, const std::string &text) {
    out.push_back(static_cast<uint8_t>(key));
    out.push_back(static_cast<uint8_t>(text.size() >> 8));
    out.push_back(static_cast<uint8_t>(text.size() & 0xFF));
    out.insert(out.end(), text.begin(), text.end());
}

inline void appendLength32(Bytes &out, uint32_t n) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(n >> shift));
}

// Configuration data of `n` bytes: the sync byte 0xFF, then a counting pattern
// so that misplaced chunks show.
inline Bytes configData(size_t n) {
    Bytes d(n);
    for (size_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(i * 7 + 3);
    if (n > 0) d[0] = 0xFF;
    return d;
}

// The preamble carries no 'a' byte, as in the files the FPGA tools write.
inline Bytes preamble() { return {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01}; }

inline Bytes bitfile(const Bytes &data) {
    Bytes f = preamble();
    appendField(f, 'a', std::string("cam_top.ncd\0", 12));
    appendField(f, 'b', std::string("2s300epq208\0", 12));
    appendField(f, 'c', std::string("2026/11/30\0", 11));
    appendField(f, 'd', std::string("12:00:00\0", 9));
    f.push_back('e');
    appendLength32(f, static_cast<uint32_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// A temporary folder laid out as the bitstream folder; removed with the object.
class HapFolder {
public:
    HapFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "clser-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = tmpl;
    }
    ~HapFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    HapFolder(const HapFolder &) = delete;
    HapFolder &operator=(const HapFolder &) = delete;

    const std::string &path() const { return root_; }

    void writeBitstream(const Bytes &file) const {
        std::filesystem::create_directories(root_ + "/2s300e");
        writeFile("2s300e/qsd640cu2.bit", file);
    }

    // Writes `relative` below the folder; returns its full path.
    std::string writeFile(const std::string &relative, const Bytes &bytes) const {
        std::string p = root_ + "/" + relative;
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    std::string writeFile(const std::string &relative, const std::string &text) const {
        return writeFile(relative, Bytes(text.begin(), text.end()));
    }

private:
    std::string root_;
};

}  // namespace clsertest
