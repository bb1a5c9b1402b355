#pragma once
#include <string>
#include <string_view>

// Names and values are kept in the tree in their on-disk (escaped) form and
// converted only when they are set or read.

// "&" (unless a "#" follows, so character references pass through), "<", ">",
// double and single quotes become their entities.
std::string XmlEscape(std::string_view text);

// Undoes the five named entities and decimal / hexadecimal character
// references; a reference gives one 16-bit character, stored as UTF-8. Any
// other "&" stays as it stands.
std::string XmlUnescape(std::string_view text);

// True when the escaped text reads as exactly `plain`; allocates only when the
// text holds an entity.
bool XmlUnescapedEquals(std::string_view escaped, std::string_view plain);
