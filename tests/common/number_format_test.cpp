#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "common/NumberFormat.h"

namespace {

struct FloatCase {
    float value;
    const char* expected;
};

TEST(NumberFormat, StreamDefaultFormOfFloats)
{
    const FloatCase cases[] = {
        {0.0f, "0"},
        {1.0f, "1"},
        {-1.0f, "-1"},
        {12.5f, "12.5"},
        {0.1f, "0.1"},           // the float 0.1 is 0.100000001...; six digits hide it
        {1.23456789f, "1.23457"},
        {100000.0f, "100000"},
        {999999.0f, "999999"},
        {1000000.0f, "1e+006"},  // exponent form from 1e6 on, three exponent digits
        {1234567.0f, "1.23457e+006"},
        {0.0001f, "0.0001"},
        {0.00005f, "5e-005"},    // and below 1e-4
        {-0.00005f, "-5e-005"},
        {1e20f, "1e+020"},
        {3.4e38f, "3.4e+038"},
        {1e-38f, "1e-038"},
        {2300.0f, "2300"},
        {0.05f, "0.05"},
    };
    for (const FloatCase& c : cases)
        EXPECT_EQ(FormatFloat(c.value), c.expected) << "value " << c.value;
}

TEST(NumberFormat, AppendAddsToTheEnd)
{
    std::string s = "X";
    AppendFloat(s, 10.25f);
    AppendFloat(s, 5e-7f);
    EXPECT_EQ(s, "X10.255e-007");
}

TEST(NumberFormat, FixedSixDecimals)
{
    EXPECT_EQ(FormatFixed(1.0), "1.000000");
    EXPECT_EQ(FormatFixed(-0.5), "-0.500000");
    EXPECT_EQ(FormatFixed(0.4f), "0.400000");
    EXPECT_EQ(FormatFixed(19200), "19200.000000");
    EXPECT_EQ(FormatFixed(1e-7), "0.000000");
}

}  // namespace

namespace {

// The shortcut through to_chars must agree with printf's "%g" everywhere.
TEST(NumberFormat, AgreesWithPrintfOnRandomValues)
{
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> scale(-40, 40);
    char buf[64];
    for (int i = 0; i < 100000; ++i) {
        const float v = static_cast<float>(mantissa(rng) * std::pow(10.0, scale(rng)));
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
        std::string expected = buf;
        const size_t e = expected.find('e');
        if (e != std::string::npos && expected.size() - e - 2 < 3)
            expected.insert(e + 2, 3 - (expected.size() - e - 2), '0');
        ASSERT_EQ(FormatFloat(v), expected) << v;
    }
    EXPECT_EQ(FormatFloat(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(FormatFloat(-std::numeric_limits<float>::infinity()), "-inf");
}

}  // namespace
