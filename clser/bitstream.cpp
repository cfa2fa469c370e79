/*
 * Extracts the payload of a file made of keyed fields. Fields 'a' to 'd' each have a key byte, a
 * 2-byte big-endian length and that many skipped bytes. Field 'e' has a 4-byte big-endian length
 * followed by the payload. A Cursor walks the bytes with bounds checks. parseBitstream returns a
 * span into the caller's buffer, and readBitstream loads the whole file and copies that span out.
 */
#include "bitstream.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace clser {

namespace {

// Walks the header; every step checks that the bytes it takes are there.
class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // Leaves the position on the key byte itself, so the skipField that follows can consume it.
    bool skipTo(uint8_t key) {
        auto it = std::find(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), bytes_.end(), key);
        if (it == bytes_.end()) return false;
        pos_ = static_cast<size_t>(it - bytes_.begin());
        return true;
    }

    bool expect(uint8_t key) {
        if (left() < 1 || bytes_[pos_] != key) return false;
        ++pos_;
        return true;
    }

    // Reads the most significant byte first, so 00 0A gives 10. When too few bytes remain, the
    // position does not move.
    bool bigEndian(size_t width, uint32_t &value) {
        if (left() < width) return false;
        value = 0;
        for (size_t i = 0; i < width; ++i) value = (value << 8) | bytes_[pos_++];
        return true;
    }

    bool skip(size_t n) {
        if (left() < n) return false;
        pos_ += n;
        return true;
    }

    // A keyed field with a 2-byte length whose contents are not needed.
    bool skipField(uint8_t key) {
        uint32_t length = 0;
        return expect(key) && bigEndian(2, length) && skip(length);
    }

    size_t left() const { return bytes_.size() - pos_; }
    size_t pos() const { return pos_; }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

}  // namespace

BitstreamResult parseBitstream(std::span<const uint8_t> file, std::span<const uint8_t> &data) {
    Cursor c(file);
    // Whatever precedes the first 'a' is a preamble of its own.
    if (!c.skipTo('a') || !c.skipField('a')) return BitstreamResult::NoFieldA;
    if (!c.skipField('b')) return BitstreamResult::NoFieldB;
    if (!c.skipField('c')) return BitstreamResult::NoFieldC;
    if (!c.skipField('d')) return BitstreamResult::NoFieldD;
    uint32_t length = 0;
    if (!c.expect('e') || !c.bigEndian(4, length)) return BitstreamResult::BadData;
    // Rejecting a zero length here also guarantees that the body[0] read below has a byte to read.
    if (length == 0 || c.left() < length) return BitstreamResult::BadData;
    std::span<const uint8_t> body = file.subspan(c.pos(), length);
    if (body[0] != 0xFF) return BitstreamResult::BadData;
    // The span points into file. On any failure, data is left untouched.
    data = body;
    return BitstreamResult::Ok;
}

BitstreamResult readBitstream(const std::string &path, std::vector<uint8_t> &data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return BitstreamResult::CannotOpen;
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only a hard read error counts; reaching the end of the file is the normal stop.
    if (in.bad()) return BitstreamResult::CannotOpen;
    std::span<const uint8_t> body;
    BitstreamResult r = parseBitstream(file, body);
    if (r == BitstreamResult::Ok) data.assign(body.begin(), body.end());
    return r;
}

}  // namespace clser
