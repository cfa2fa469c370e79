// Command lines are formatted without printf; they must read exactly as printf
// would print them, for every width a command uses and values that overflow it.
#include "command_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(CommandText, FieldsReadAsPrintfPrintsThem) {
    const unsigned values[] = {0x0, 0x5, 0xA, 0x1F, 0x5C, 0x80, 0xFF, 0x100, 0x1F4, 0xABC, 0xFFFF, 0x10000, 0xFFFFFFFF};
    for (int digits : {1, 2, 3, 4}) {
        for (unsigned v : values) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "G %0*X", digits, v);
            camctl::pic::CommandText text('G');
            text.hex(v, digits);
            EXPECT_EQ(std::string(text.c_str()), expected) << "value 0x" << std::hex << v << ", width " << digits;
        }
    }
}

TEST(CommandText, ThreeFieldsFollowTheLetter) {
    camctl::pic::CommandText text('P');
    text.hex(0x05C, 3).hex(0x0A, 2).hex(0x1F4, 4);
    EXPECT_STREQ(text.c_str(), "P 05C 0A 01F4");
    EXPECT_STREQ(camctl::pic::CommandText('V').c_str(), "V");
}

}  // namespace
