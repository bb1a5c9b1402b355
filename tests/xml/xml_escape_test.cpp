/*
 * Pins down the two halves of the XML text handling: escaping with its inverse, and reading
 * numbers from the start of a string. The cases are mostly tables of input and expected result, so
 * a new edge case is one more row. Non-ASCII results are spelled out as UTF-8 bytes.
 */
#include <gtest/gtest.h>

#include "xml/XmlEscape.h"
#include "xml/XmlNumbers.h"

#include <cmath>

TEST(XmlEscape, SpecialCharactersBecomeEntitiesButReferencesPassThrough)
{
    EXPECT_EQ(XmlEscape("a&b"), "a&amp;b");
    EXPECT_EQ(XmlEscape("<\"x\" 'y'>"), "&lt;&quot;x&quot; &apos;y&apos;&gt;");
    // A numeric reference already in the input is kept; its ampersand does not become an entity.
    EXPECT_EQ(XmlEscape("&#65;"), "&#65;");
    EXPECT_EQ(XmlEscape("end&"), "end&amp;");
}

TEST(XmlUnescape, EntitiesAndCharacterReferences)
{
    const struct { const char* escaped; const char* plain; } cases[] = {
        {"a&amp;b", "a&b"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&#65;", "A"},
        {"&#x41;BC", "ABC"},
        {"&#X4a;", "J"},
        {"&#233;", "\xC3\xA9"},          // two UTF-8 bytes
        {"&#x20AC;", "\xE2\x82\xAC"},    // three UTF-8 bytes
        {"&#65", "A"},                   // the text may end right after the digits
        {"&#65x", "A"},                  // the character after the digits ends the reference
        {"&#x1F600;", "\xEF\x98\x80"},   // one 16-bit character: the high bits are dropped
        {"a&b", "a&b"},                  // an unknown "&" stays
        {"&#;", "&#;"},                  // no digits: no reference
        {"&amp", "&amp"},
        {"&&amp;", "&&"},
        {"&#99999999999999999999;", "\xEF\xBF\xBF"},  // long digit runs do not overflow
    };
    for (const auto& c : cases) EXPECT_EQ(XmlUnescape(c.escaped), c.plain) << c.escaped;
}

TEST(XmlUnescape, EscapeThenUnescapeIsIdentityForTextWithoutReferences)
{
    // The &amp; in here has to be escaped again, to &amp;amp;, or unescaping would shorten it to a
    // bare ampersand. A numeric reference would break the identity: &#65; passes through XmlEscape
    // and comes back as A.
    const std::string text = "G1 X\"1\" <a> & 'b'\r\n\ttab &amp; stays literal";
    EXPECT_EQ(XmlUnescape(XmlEscape(text)), text);
}

TEST(XmlNumbers, LeadingNumbersAsTheFilesAreRead)
{
    // The two readers stop at different places: 1e3 is 1 as an int, because the exponent is not
    // part of it, but 1000 as a float. Ints out of range stop at the limits.
    const struct { const char* text; int asInt; float asFloat; } cases[] = {
        {"12", 12, 12.0f},
        {"  -7.5mm", -7, -7.5f},
        {"+3", 3, 3.0f},
        {"2.9", 2, 2.9f},
        {"1.000000", 1, 1.0f},
        {".5", 0, 0.5f},
        {"1e3", 1, 1000.0f},
        {"1e", 1, 1.0f},
        {"abc", 0, 0.0f},
        {"", 0, 0.0f},
        {"-", 0, 0.0f},
        {"inf", 0, 0.0f},
        {"nan", 0, 0.0f},
        {"0x10", 0, 0.0f},
        {"99999999999", 2147483647, 99999999999.0f},
        {"-99999999999", -2147483647 - 1, -99999999999.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XmlLeadingInt(c.text), c.asInt) << c.text;
        EXPECT_FLOAT_EQ(XmlLeadingFloat(c.text), c.asFloat) << c.text;
    }
    EXPECT_TRUE(std::isinf(XmlLeadingFloat("1e400")));
    EXPECT_EQ(XmlLeadingFloat("1e-400"), 0.0f);
}
