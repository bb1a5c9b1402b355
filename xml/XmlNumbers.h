#pragma once
#include <string_view>

// Reading numbers out of attribute texts: leading blanks skipped, the longest
// leading number taken, 0 when there is none. Files edited by hand hold values
// such as " 0.4" or "0.4mm"; taking what number there is keeps such a file
// loading instead of losing the whole setting. Independent of the process
// locale, so a file reads the same wherever the program runs.

// Leading decimal integer, clamped to the int range.
int XmlLeadingInt(std::string_view text);
// Longest leading decimal number (digits, point, exponent; no "inf", "nan" or
// hex forms). Values beyond the float range become infinities.
float XmlLeadingFloat(std::string_view text);
