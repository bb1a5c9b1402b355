/*
 * Converts between plain text and the escaped form kept in the XML tree. Unescaping copies the
 * runs between ampersands and lets UnescapeOne() try each ampersand. It makes a single pass, so
 * &amp;lt; becomes &lt; and not <.
 */
#include "xml/XmlEscape.h"

#include <cstdint>
#include <cstring>

std::string XmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '&':
            if (i + 1 < text.size() && text[i + 1] == '#')
                out += '&';
            else
                out += "&amp;";
            break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

// Codes below 0x80 take one byte, below 0x800 two, the rest three: 0xE9 becomes C3 A9. Three are
// enough because the caller keeps codes to 16 bits.
void AppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Gives -1 for a character that is no digit in the base, which ends the caller's loop.
int DigitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// At text[i] == '&': appends what the reference stands for and returns the
// index after it, or returns i when it is no reference we know.
size_t UnescapeOne(std::string_view text, size_t i, std::string& out)
{
    static const struct { const char* entity; char plain; } named[] = {
        {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'},
    };
    std::string_view rest = text.substr(i);
    for (const auto& n : named) {
        if (rest.substr(0, std::strlen(n.entity)) == n.entity) {
            out += n.plain;
            return i + std::strlen(n.entity);
        }
    }
    if (rest.size() < 2 || rest[1] != '#') return i;
    bool hex = rest.size() > 2 && (rest[2] == 'x' || rest[2] == 'X');
    // Skips "&#" or "&#x" to the first digit.
    size_t j = i + (hex ? 3 : 2);
    size_t digitsStart = j;
    uint32_t code = 0;
    // For &#65; the code goes 6, then 65, the letter A. Masking at each step also keeps long digit
    // runs from overflowing.
    for (int d; j < text.size() && (d = DigitValue(text[j], hex)) >= 0; ++j)
        code = (code * (hex ? 16 : 10) + static_cast<uint32_t>(d)) & 0xFFFF;  // one 16-bit character
    // Without digits, as in "&#;", it is no reference and stays as text.
    if (j == digitsStart) return i;
    AppendUtf8(out, code);
    // The character that ends the digits (normally ';') belongs to the reference.
    return j < text.size() ? j + 1 : j;
}

}  // namespace

std::string XmlUnescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, amp - i));
        size_t next = UnescapeOne(text, amp, out);
        // An unmoved index means no reference: the ampersand is copied and stepped over, or the
        // loop would never end.
        if (next == amp) {
            out += '&';
            next = amp + 1;
        }
        i = next;
    }
    return out;
}

bool XmlUnescapedEquals(std::string_view escaped, std::string_view plain)
{
    // Without an ampersand the escaped text is already the plain one, so no copy is needed.
    if (escaped.find('&') == std::string_view::npos) return escaped == plain;
    return XmlUnescape(escaped) == plain;
}
