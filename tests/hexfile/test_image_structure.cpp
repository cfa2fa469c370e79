/*
 * Checks structureProblems, which inspects an image's size code at byte 0 and the 32-byte header
 * at its end against the image size and the camera's EEPROM size. soundImage builds a fully given
 * image whose header holds type code 4 at offset 24, serial 1500 at offset 26 and a check value
 * over the first 30 header bytes at offset 30. Each case optionally mutates that image, then
 * expects either no problems or a problem text containing a given phrase. A camera size of 0
 * stands for a size that could not be read.
 */
#include "image_structure.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kvhex;

namespace {

// Stores value little-endian, low byte first, over width bytes.
void put(HexImage &img, uint32_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) img.data[at + static_cast<uint32_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A whole-EEPROM dump with size code `code` and a current header (type 4,
// serial 1500) carrying a valid check value.
HexImage soundImage(uint32_t size, int code) {
    // Every byte is flagged kToRead | kToWrite, so the whole image counts as given. For 2048
    // bytes, base is 0x7E0, the header address the messages name. The check value is computed
    // after the type and serial are placed, because it covers them.
    HexImage img;
    img.resize(size);
    for (uint32_t a = 0; a < size; ++a) {
        img.data[a] = static_cast<uint8_t>(a * 7 + 3);
        img.flags[a] = kToRead | kToWrite;
    }
    img.data[0] = static_cast<uint8_t>(code);
    uint32_t base = size - 32;
    put(img, base + 24, 4, 2);
    put(img, base + 26, 1500, 4);
    put(img, base + 30, headerCheckValue(std::span<const uint8_t>(img.data).subspan(base, 30)), 2);
    return img;
}

// Makes the range look like bytes never read: value 0xFF and flag kOutside only.
void unset(HexImage &img, uint32_t first, uint32_t last) {
    for (uint32_t a = first; a <= last; ++a) {
        img.data[a] = 0xFF;
        img.flags[a] = kOutside;
    }
}

// A legacy header: no check value, type code at header offset 29.
void legacy(HexImage &img, uint32_t type) {
    img.data[img.size - 2] ^= 0x55;  // check value no longer matches
    put(img, img.size - 32 + 29, type, 2);
}

// Joins the problems into one string so a phrase can be searched for and printed on failure.
std::string joined(const std::vector<std::string> &v) {
    std::string s;
    for (const auto &p : v) s += p + "; ";
    return s;
}

}  // namespace

// Worked cases: 0x86 is code 134, which means 4096 bytes against a 2048-byte file. A 4096-byte
// image is refused even when the camera size is unreadable. Unsetting 0x7F0-0x7FF leaves 16 of the
// 32 header bytes. A 1024-byte image with code 5 and a 2048-byte camera has its header range
// unset, so the size change is reported. A settings file that gives neither byte 0 nor the header
// is sound.
TEST(ImageStructure, SizeCodeAndHeaderChecks) {
    struct Case {
        const char *what;
        uint32_t size;
        int code;
        int cameraBytes;
        std::function<void(HexImage &)> change;
        const char *problem;  // a part of the expected text, or null for a sound image
    } cases[] = {
        {"sound 2048-byte dump", 2048, 6, 2048, {}, nullptr},
        {"sound dump, camera size unreadable", 2048, 6, 0, {}, nullptr},
        {"size code 131 for 512 bytes", 512, 131, 512, {}, nullptr},
        {"settings file leaves byte 0 and header", 2048, 6, 2048,
         [](HexImage &i) { unset(i, 0, 0); unset(i, 0x7E0, 0x7FF); }, nullptr},
        {"legacy header of a known type code", 2048, 6, 2048, [](HexImage &i) { legacy(i, 10); }, nullptr},
        {"one flipped bit at address 0", 2048, 6, 2048, [](HexImage &i) { i.data[0] = 0x86; },
         "byte 0 holds size code 0x86, which means 4096 bytes, but the file holds 2048"},
        {"erased size code", 2048, 6, 0, [](HexImage &i) { i.data[0] = 0xFF; },
         "byte 0 holds 0xFF, which is no EEPROM size code"},
        {"size code too small for a header", 2048, 6, 0, [](HexImage &i) { i.data[0] = 1; },
         "byte 0 holds 0x01, which is no EEPROM size code"},
        {"4096-byte image beyond the access limit", 4096, 134, 0, {},
         "the file holds 4096 bytes, more than the camera's EEPROM of 2048 bytes"},
        {"2048-byte image for a 1024-byte EEPROM", 2048, 6, 1024, {},
         "the file holds 2048 bytes, more than the camera's EEPROM of 1024 bytes"},
        {"header check value broken, no legacy type", 2048, 6, 2048, [](HexImage &i) { i.data[0x7E3] ^= 1; },
         "the header at 0x7E0 has no valid check value"},
        {"legacy header of an unknown type code", 2048, 6, 2048, [](HexImage &i) { legacy(i, 98); },
         "legacy type code 98 is not a known camera's"},
        {"header partly given", 2048, 6, 2048, [](HexImage &i) { unset(i, 0x7F0, 0x7FF); },
         "the file gives only 16 of the 32 header bytes at 0x7E0"},
        {"header without size code", 2048, 6, 2048, [](HexImage &i) { unset(i, 0, 0); },
         "the file gives the header but not the size code at byte 0"},
        {"size code moves the header away", 1024, 5, 2048, [](HexImage &i) { unset(i, 0x3E0, 0x3FF); },
         "byte 0 changes the EEPROM size from 2048 to 1024 bytes without a header there"},
    };
    for (const auto &c : cases) {
        HexImage img = soundImage(c.size, c.code);
        // Cases without a mutation leave the image exactly as soundImage built it.
        if (c.change) c.change(img);
        auto problems = structureProblems(img, c.cameraBytes);
        if (c.problem == nullptr) {
            EXPECT_TRUE(problems.empty()) << c.what << ": " << joined(problems);
        } else {
            // Only a substring is required, so an image may report further problems besides the
            // expected one.
            EXPECT_NE(joined(problems).find(c.problem), std::string::npos)
                << c.what << "\n  expected: " << c.problem << "\n  came:     " << joined(problems);
        }
    }
}
