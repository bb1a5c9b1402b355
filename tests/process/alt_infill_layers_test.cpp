/*
 * Checks how the comma-separated layer list is read: a negative entry counts back from the layer
 * count, empty or unreadable entries drop out, and order and duplicates stay as written.
 */
#include <gtest/gtest.h>

#include "process/AltInfillLayers.h"

namespace {

TEST(AltInfillLayers, Parsing)
{
    struct Case {
        const char* text;
        std::vector<int> layers;
    } cases[] = {
        {"", {}},
        {"0,-1", {0, 25}},  // with 26 layers counted, -1 names no printed layer
        {"0,-2", {0, 24}},
        {"3,,5", {3, 5}},
        {",,3,", {3}},
        {"x,4", {4}},
        {"7,7,2", {7, 7, 2}},
        {" 6", {6}},
        {"4abc", {4}},
        {"99999999999,1", {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseAltInfillLayers(c.text, 26), c.layers) << '"' << c.text << '"';
}

}  // namespace
