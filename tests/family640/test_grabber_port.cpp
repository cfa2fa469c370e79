// A 640-family camera behind a frame grabber: the Camera Link serial library
// (with its simulated board) found on CLSERIAL_PATH, opened by its clser: name.
#include "camctl.h"
#include "comio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

TEST(GrabberPort, TheCameraIsListedAndOpensThroughTheCameraLinkLibrary) {
    setenv("CLSERIAL_PATH", SIMULATED_GRABBER_DIR, 1);
    std::vector<std::string> names;
    for (char **p = kvPortList(); *p != nullptr; ++p) names.emplace_back(*p);
    const std::string port = "clser:qsd640cu2:0";
    EXPECT_NE(std::find(names.begin(), names.end(), port), names.end()) << "not listed";

    void *h = nullptr;
    ASSERT_EQ(kvOpenCamera(port.c_str(), &h), 0);
    CameraValue v{};
    ASSERT_EQ(kvGetProperty(h, "TypeCode", &v), 0);
    EXPECT_EQ(v.value.i, 18);
    ASSERT_GE(kvSetExposureTime(h, 0.004f), 0);
    EXPECT_NEAR(kvReadExposureTime(h), 0.004f, 0.0002f);
    void *second = nullptr;
    EXPECT_EQ(kvOpenCamera(port.c_str(), &second), -1019) << "a second open of the channel is busy";
    EXPECT_EQ(kvCloseCamera(h), 0);
    unsetenv("CLSERIAL_PATH");
}
