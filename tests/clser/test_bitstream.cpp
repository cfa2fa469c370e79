/*
 * Checks the bitstream parser and file reader against files built by bitfile(). Each fault in the
 * preamble-and-fields layout must map to its own BitstreamResult, and the data span must cover
 * exactly the length that the 'e' field states. readBitstream must fill its output vector only on
 * success. Faulty files come from a well-formed one by renaming a key, truncating it, or raising
 * the 'e' length.
 */
#include "bitstream.h"

#include <gtest/gtest.h>

#include "bitfile.h"
#include "pty_pair.h"

using namespace clser;
using namespace clsertest;

namespace {

// One parser input, a label for failure messages, and the result it must give.
struct Case {
    const char *name;
    Bytes file;
    BitstreamResult want;
};

// A well-formed file with one field's key replaced.
Bytes withKey(char from, char to) {
    Bytes f = bitfile(configData(16));
    // The walk starts after the 13-byte preamble. 'a' sits at 13, and its 12-byte text moves pos
    // by 15 to 28; 'b' moves it to 43, 'c' (11 bytes) to 57 and 'd' (9 bytes) to 69, where 'e'
    // begins.
    size_t skip = preamble().size();
    // Walk the 2-byte-length fields to find the one to break.
    size_t pos = skip;
    for (char key : {'a', 'b', 'c', 'd'}) {
        if (key == from) {
            f[pos] = static_cast<uint8_t>(to);
            return f;
        }
        // Key byte, two big-endian length bytes, then the text.
        pos += 3 + ((f[pos + 1] << 8) | f[pos + 2]);
    }
    // 'e' has a 4-byte length, so it is reached after the loop instead of being walked.
    if (from == 'e') f[pos] = static_cast<uint8_t>(to);
    return f;
}

Bytes truncated(Bytes f, size_t keep) {
    f.resize(keep);
    return f;
}

}  // namespace

TEST(BitstreamParse, ResultForEveryFault) {
    Bytes good = bitfile(configData(16));
    Bytes noSync = bitfile(Bytes{0xAA, 0x99, 0x55, 0x66});
    // A length that promises more data than the file holds.
    Bytes longer = good;
    // good is 90 bytes, so index 73 is the low byte of the 4-byte 'e' length. It was 16 and now
    // claims 17 bytes while only 16 follow.
    longer[good.size() - 16 - 1] = 17;
    Bytes emptyData = bitfile({});

    // The truncated cases: preamble plus 15 is 28 bytes, which stops right after the 'a' field.
    // good.size() - 18 is 72 bytes, which keeps 'e' but only two of its four length bytes.
    const Case cases[] = {
        {"well formed", good, BitstreamResult::Ok},
        {"empty file", {}, BitstreamResult::NoFieldA},
        {"no 'a' anywhere", Bytes{0x00, 0x09, 0x0F, 0xF0, 'b', 0, 0}, BitstreamResult::NoFieldA},
        {"'a' length past the end", Bytes{0x00, 'a', 0x00, 0x10, 'x'}, BitstreamResult::NoFieldA},
        {"'a' length cut off", Bytes{'a', 0x00}, BitstreamResult::NoFieldA},
        {"'b' replaced", withKey('b', 'x'), BitstreamResult::NoFieldB},
        {"'c' replaced", withKey('c', 'x'), BitstreamResult::NoFieldC},
        {"'d' replaced", withKey('d', 'x'), BitstreamResult::NoFieldD},
        {"'e' replaced", withKey('e', 'x'), BitstreamResult::BadData},
        {"ends after 'a'", truncated(good, preamble().size() + 15), BitstreamResult::NoFieldB},
        {"'e' length cut off", truncated(good, good.size() - 16 - 2), BitstreamResult::BadData},
        {"data shorter than its length", longer, BitstreamResult::BadData},
        {"data without sync byte", noSync, BitstreamResult::BadData},
        {"zero-length data", emptyData, BitstreamResult::BadData},
    };
    for (const Case &c : cases) {
        // Only the result is checked here; the span's contents are compared in the next test.
        std::span<const uint8_t> data;
        EXPECT_EQ(parseBitstream(c.file, data), c.want) << c.name << ": file " << kvtest::hex(c.file);
    }
}

TEST(BitstreamParse, DataIsExactlyTheEField) {
    Bytes want = configData(300);
    Bytes file = bitfile(want);
    file.push_back(0xEE);  // trailing bytes beyond the stated length are not data
    std::span<const uint8_t> data;
    ASSERT_EQ(parseBitstream(file, data), BitstreamResult::Ok);
    EXPECT_EQ(Bytes(data.begin(), data.end()), want);
}

TEST(BitstreamRead, FromFile) {
    HapFolder folder;
    Bytes want = configData(5000);
    std::string path = folder.writeFile("x.bit", bitfile(want));

    Bytes data;
    EXPECT_EQ(readBitstream(path, data), BitstreamResult::Ok);
    EXPECT_EQ(data, want);

    // A missing file and a file whose data starts with 0x00 instead of the sync byte must both
    // leave the caller's vector as it was.
    Bytes untouched{1, 2, 3};
    EXPECT_EQ(readBitstream(folder.path() + "/missing.bit", untouched), BitstreamResult::CannotOpen);
    EXPECT_EQ(untouched, (Bytes{1, 2, 3}));
    std::string bad = folder.writeFile("bad.bit", bitfile(Bytes{0x00, 0xFF}));
    EXPECT_EQ(readBitstream(bad, untouched), BitstreamResult::BadData);
    EXPECT_EQ(untouched, (Bytes{1, 2, 3}));
}
