/*
 * Feeds the same text to ParseDecimalFloat and to strtof and compares the outcomes, so no expected
 * values are written down. Hand-picked strings cover odd and broken forms, and random values
 * printed in five printf formats cover ordinary ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "geometry/DecimalFloat.h"

namespace {

// The parser must agree with strtof bit for bit, on what it reads and where it stops.
void ExpectLikeStrtof(const std::string& text)
{
    char* after = nullptr;
    const float expected = std::strtof(text.c_str(), &after);
    const char* p = text.c_str();
    // A start value that shows up in the comparison if the parser reports success without storing
    // a number.
    float got = -12345;
    const bool ok = ParseDecimalFloat(p, text.c_str() + text.size(), got);
    // strtof leaves its end pointer at the start when it converts nothing.
    ASSERT_EQ(ok, after != text.c_str()) << text;
    if (!ok)
        return;
    EXPECT_EQ(p - text.c_str(), after - text.c_str()) << text;
    // NaN has many bit patterns, so only its kind is compared. Elsewhere memcmp also tells -0 from
    // 0, which == would not.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(got)) << text;
    else
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text << " gave " << got << " not " << expected;
}

TEST(DecimalFloat, HandWrittenForms)
{
    for (const char* text : {"0", "-0", "+1", "1.", ".5", "-.5e1", "1e5", "1E+005", "2.5e-003", "1e", "1e+",
                             "3.4028235e38", "1e39", "1e-46", "0.0000001", "123456789012", "0x1p3", "inf",
                             "-Infinity", "nan", "", "-", "+-1", "e5", ".", "7 8", "12abc", "00000001.5000000"})
        ExpectLikeStrtof(text);
}

TEST(DecimalFloat, RandomValuesInTheFormsExportersWrite)
{
    // The fixed seed repeats the same engine sequence on each run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> mantissa(-1000.0f, 1000.0f);
    std::uniform_int_distribution<int> scale(-12, 12);
    char buf[64];
    for (int i = 0; i < 200000; ++i) {
        const float v = mantissa(rng) * std::pow(10.0f, static_cast<float>(scale(rng)));
        const char* formats[] = {"%e", "%g", "%.9g", "%f", "%.3f"};
        std::snprintf(buf, sizeof buf, formats[i % 5], v);
        ExpectLikeStrtof(buf);
    }
}

}  // namespace
