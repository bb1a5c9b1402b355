#pragma once
#include <cstddef>
#include <string>

// Numbers as the program writes them into GCode, settings and project files.
//
// FormatFloat: what a C++ stream writes for a float by default: six significant
// digits, no trailing zeros and no trailing point, exponent form below 1e-4 and
// from 1e6 on. The exponent is signed and has at least three digits (5e-005,
// 1.23457e+006): the GCode and project files people already keep hold this
// form, and keeping it lets new output be compared byte for byte with theirs;
// glibc alone would write two.
std::string FormatFloat(double value);
// The same, appended to out (no temporary string: the GCode writer calls it millions of times).
void AppendFloat(std::string& out, double value);
// The same, written to buf, which has room for kMaxFloatChars; returns the length.
constexpr size_t kMaxFloatChars = 40;
size_t WriteFloat(char* buf, double value);

// FormatFixed: the "%f" form, six decimals (1.000000, -0.500000).
std::string FormatFixed(double value);
