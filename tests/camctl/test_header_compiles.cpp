// The public headers compile as C++ too, and the C and C++ views of the records agree.
#include "camctl.h"
#include "comio.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

extern "C" int camctlHeaderAsC(void);

static_assert(std::is_standard_layout_v<CameraValue>);
static_assert(sizeof(CameraValue) == 16);
static_assert(std::is_same_v<kvFeedbackFn, int (*)(int)>);

TEST(PublicHeader, CompilesAsCAndAsCxx) {
    EXPECT_EQ(camctlHeaderAsC(), 1 + CV_OWN + 640);
    EXPECT_EQ(offsetof(CameraProperty, setter), 24u);
}
