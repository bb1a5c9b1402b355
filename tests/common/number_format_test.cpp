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

namespace {

// printf's "%g" with the exponent widened to three digits, as the files have it.
std::string PrintfG(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    std::string expected = buf;
    const size_t e = expected.find('e');
    if (e != std::string::npos && expected.size() - e - 2 < 3)
        expected.insert(e + 2, 3 - (expected.size() - e - 2), '0');
    return expected;
}

// Runs of consecutive floats where the six-digit rounding is hardest: at
// every decade boundary the short form begins or ends, halfway values such
// as 100000.5 round to even, and around 1e-4 and 1e6 the exponent form takes
// over. Each must read exactly as printf writes it.
TEST(NumberFormat, AgreesWithPrintfAtRoundingAndDecadeEdges)
{
    const float starts[] = {1e-4f, 9.9999e-5f, 0.001f, 0.0099999f, 0.1f, 0.99999f, 1.0f, 9.99999f, 99.9995f,
                            12345.25f, 99999.5f, 100000.5f, 999990.0f, 999999.5f, 0.5f, 2300.0f, 137.5625f};
    size_t checked = 0;
    for (float start : starts)
        for (float sign : {1.0f, -1.0f}) {
            float v = start * sign;
            for (int i = 0; i < 3000; ++i, ++checked) {
                ASSERT_EQ(FormatFloat(v), PrintfG(v)) << std::hexfloat << v;
                v = std::nextafter(v, sign * INFINITY);
            }
        }
    // Doubles too: the settings file writes them.
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    for (int i = 0; i < 20000; ++i) {
        const double v = any(rng) * std::pow(10.0, -(i % 10));
        ASSERT_EQ(FormatFloat(v), PrintfG(v)) << std::hexfloat << v;
    }
    EXPECT_EQ(FormatFloat(100000.5f), "100000");  // half to even
    EXPECT_EQ(FormatFloat(100001.5f), "100002");
    EXPECT_EQ(FormatFloat(-0.0001f), "-0.0001");
}

}  // namespace
