#pragma once
#include <string_view>

// Reading numbers out of attribute texts the way the files have always been
// read: leading blanks skipped, the longest leading number taken, 0 when there
// is none. Independent of the process locale.

// Leading decimal integer, clamped to the int range.
int XmlLeadingInt(std::string_view text);
// Longest leading decimal number (digits, point, exponent; no "inf", "nan" or
// hex forms). Values beyond the float range become infinities.
float XmlLeadingFloat(std::string_view text);
