/*
 * Checks the fixed startup texts, which camera library versions are refused and with what message,
 * and how a saved window position and size are held inside limits. Each check is a pure function
 * call with no shared state between tests.
 */
#include "startup_rules.h"

#include <gtest/gtest.h>

using namespace kvremote;

TEST(StartupRules, TitleAndAboutText) {
    EXPECT_EQ(mainTitle(), "KVRemote v0.65");
    EXPECT_EQ(aboutVersionText("0.65 build X"), "KVRemote version: 0.65\nDLL version: 0.65 build X\n");
    EXPECT_EQ(aboutVersionText("0.65 build X", "0.65 build Y"),
              "KVRemote version: 0.65\nDLL version: 0.65 build X\n640-family DLL version: 0.65 build Y\n");
}

// The cases show the rule: 0.65 and any later 0.x are accepted, an older 0.x is refused with the
// old-version message, and any major version 1 is refused as unsupported.
TEST(StartupRules, LibraryVersionCheck) {
    struct Case {
        int major, minor;
        const char *refusalStart;  // null: accepted
    } cases[] = {
        {0, 65, nullptr},
        {0, 66, nullptr},
        {0, 64, "You are using an old version of the CAMCTL"},
        {0, 0, "You are using an old version of the CAMCTL"},
        {1, 0, "This DLL version is not supported"},
        {1, 70, "This DLL version is not supported"},
    };
    for (const auto &c : cases) {
        auto r = libraryVersionRefusal(c.major, c.minor);
        ASSERT_EQ(r.has_value(), c.refusalStart != nullptr) << c.major << "." << c.minor;
        if (r) {
            // rfind with start position 0 can only match at the very beginning, so this tests that
            // the refusal text starts with the expected words.
            EXPECT_EQ(r->rfind(c.refusalStart, 0), 0u) << *r;
        }
    }
    EXPECT_NE(libraryVersionRefusal(0, 64)->find("install a version above 0.65"), std::string::npos);
}

// A negative position is raised to 0 and a size below 200 x 150 grows to it, e.g. (-5, -1, 150,
// 100) becomes (0, 0, 200, 150), while exactly the minimum passes unchanged.
TEST(StartupRules, GeometryLimits) {
    struct Case {
        Geometry in, out;
    } cases[] = {
        {{10, 20, 300, 200}, {10, 20, 300, 200}},
        {{-5, -1, 150, 100}, {0, 0, 200, 150}},
        {{0, 0, 200, 150}, {0, 0, 200, 150}},
    };
    for (const auto &c : cases) {
        Geometry g = clampGeometry(c.in);
        EXPECT_EQ((std::tuple(g.x, g.y, g.w, g.h)), (std::tuple(c.out.x, c.out.y, c.out.w, c.out.h)));
    }
}
