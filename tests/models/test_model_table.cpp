/*
 * Checks the camera model table: records sorted by strictly rising type code with the "Unknown"
 * fallback at index 0, lookup that accepts only exact codes and otherwise returns that first
 * record, and the bit depth, family and name queries built on a record.
 */
#include "model_table.h"

#include <gtest/gtest.h>

TEST(ModelTable, IsSortedWithTheFallbackFirst) {
    auto table = kvmodels::modelTable();
    ASSERT_EQ(table.size(), 20u);
    EXPECT_STREQ(table[0].name, "Unknown");
    for (size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].typeCode, table[i].typeCode) << i;
}

TEST(ModelTable, LookupFindsExactCodesOnly) {
    struct Case {
        uint32_t code;
        const char *name;
    } cases[] = {
        {0x3C, "QS-D1024-Trakview"}, {0, "Unknown"}, {1, "Unknown"}, {61, "Unknown"},
        {4, "QS-D1024-28-CL-10"},    {18, "QS-D640-66-CL-10"}, {27, "QS-D1024-160-CL-8"},
        {56, "QS-D640C-48-U2-10"},   {0xFFFFFFFF, "Unknown"},
    };
    // Codes between or beyond the table's entries, including 0, 1, 61 and the largest 32-bit
    // value, must return the fallback record and never a neighbouring one; the loop after this
    // also demands the very same record object for every code in the table.
    for (auto c : cases) EXPECT_STREQ(kvmodels::lookupModel(c.code).name, c.name) << c.code;
    // Every record is found by its own code.
    for (const auto &m : kvmodels::modelTable()) EXPECT_EQ(&kvmodels::lookupModel(m.typeCode), &m);
}

TEST(ModelTable, DepthFamilyAndNames) {
    EXPECT_EQ(kvmodels::modelBitDepth(kvmodels::lookupModel(27)), 8);
    EXPECT_EQ(kvmodels::modelBitDepth(kvmodels::lookupModel(4)), 10);
    EXPECT_EQ(kvmodels::modelBitDepth(kvmodels::lookupModel(7)), 8);
    EXPECT_EQ(kvmodels::modelBitDepth(kvmodels::lookupModel(5)), 10);
    EXPECT_TRUE(kvmodels::isFamily640(kvmodels::lookupModel(55)));
    EXPECT_FALSE(kvmodels::isFamily640(kvmodels::lookupModel(14)));
    // Name lookup ignores case, and the fallback "Unknown" cannot be found by name at all, so it
    // gives null.
    ASSERT_NE(kvmodels::findModelByName("qs-d1024-160-cl-8"), nullptr);
    EXPECT_EQ(kvmodels::findModelByName("qs-d1024-160-cl-8")->typeCode, 27u);
    EXPECT_EQ(kvmodels::findModelByName("Unknown"), nullptr);
}
