/*
 * Tests hapPath and bitstreamPath. hapPath yields the bitstream folder from kHapPathVariable when
 * that is set and non-empty, and otherwise from a hap_path line in a config file. bitstreamPath
 * appends the fixed relative file name to a folder.
 */
#include "hap_path.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "bitfile.h"

using namespace clser;
using clsertest::HapFolder;

namespace {

class HapPath : public ::testing::Test {
protected:
    // The variable is process-wide, so it is cleared before and after each test to keep tests from
    // affecting each other.
    void SetUp() override { unsetenv(kHapPathVariable); }
    void TearDown() override { unsetenv(kHapPathVariable); }
    HapFolder dir;
};

}  // namespace

TEST_F(HapPath, ConfigFileForms) {
    struct Case {
        const char *name;
        const char *text;
        std::optional<std::string> want;
    };
    // Per the cases: the key must match exactly, and blanks and a trailing CR are trimmed around
    // key and value. Quotes are stripped and '#' lines are skipped. An empty value counts as
    // absent, and a later line overrides an earlier one.
    const Case cases[] = {
        {"plain", "hap_path=/opt/qsd\n", "/opt/qsd"},
        {"blanks and comments", "# board files\n\n  hap_path  =  /opt/q sd  \r\n", "/opt/q sd"},
        {"quoted", "hap_path = \"/opt/qsd\"\n", "/opt/qsd"},
        {"other keys only", "hap_pathx = /a\npath = /b\n", std::nullopt},
        {"commented out", "#hap_path = /opt/qsd\n", std::nullopt},
        {"empty value", "hap_path =\n", std::nullopt},
        {"last one wins", "hap_path = /a\nhap_path = /b\n", "/b"},
        {"no line end", "hap_path=/opt/qsd", "/opt/qsd"},
    };
    for (const Case &c : cases) {
        std::string file = dir.writeFile("qsd.conf", std::string(c.text));
        EXPECT_EQ(hapPath(file), c.want) << c.name << ": \"" << c.text << "\"";
    }
}

TEST_F(HapPath, EnvironmentBeforeFile) {
    std::string file = dir.writeFile("qsd.conf", std::string("hap_path = /from/file\n"));
    EXPECT_EQ(hapPath(dir.path() + "/none.conf"), std::nullopt);

    setenv(kHapPathVariable, "/from/env", 1);
    EXPECT_EQ(hapPath(file), "/from/env");
    EXPECT_EQ(hapPath(dir.path() + "/none.conf"), "/from/env");

    // An empty variable is as good as none.
    setenv(kHapPathVariable, "", 1);
    EXPECT_EQ(hapPath(file), "/from/file");
}

TEST(BitstreamPath, BelowFolder) {
    EXPECT_EQ(bitstreamPath("/opt/qsd"), "/opt/qsd/2s300e/qsd640cu2.bit");
    // A trailing slash on the folder does not double the separator.
    EXPECT_EQ(bitstreamPath("/opt/qsd/"), "/opt/qsd/2s300e/qsd640cu2.bit");
}
