/*
 * Builds the text of a numbered print line. MakeNumberedLine scales the F and E numbers, cleans
 * the result, then puts the line number in front and the checksum behind. Cleaning follows scaling
 * because it trims the space that scaling can leave at the end, and the checksum comes last
 * because it covers the finished text.
 */
#include "printer/WireLine.h"

#include <cstdlib>

#include "common/NumberFormat.h"

std::string ApplyMultiplier(const std::string& text, char letter, double multiplier)
{
    if (multiplier == 1.0)
        return text;
    const size_t at = text.find(letter);
    if (at == std::string::npos)
        return text;
    size_t space = text.find(' ', at);
    // With size - 1 the tail appended below starts at the end of the text and is empty, so "G1
    // F1500" comes out ending in the new number and one space.
    if (space == std::string::npos)
        space = text.size() - 1;  // no space: the number runs to the end
    const std::string number = text.substr(at + 1);
    char* end = nullptr;
    double value = std::strtod(number.c_str(), &end);
    if (end == number.c_str())
        value = -1;
    std::string out = text.substr(0, at + 1);
    AppendFloat(out, value * multiplier);
    out += ' ';
    out += text.substr(space + 1);
    return out;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void TrimTrailingSpaces(std::string& text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
}

// A line copied from a numbered stream ("N5 G1 X1*99") would go out numbered
// twice ("N0 N5 G1 X1*99 *26"), and the firmware rejects it for ever: its
// own number and checksum go, ours take their place.
void StripOwnNumbering(std::string& text)
{
    size_t n = 0;
    while (n < text.size() && text[n] == ' ')
        ++n;
    if (n + 1 < text.size() && text[n] == 'N' && IsDigit(text[n + 1])) {
        size_t i = n + 1;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        // The digits must be a word of their own: "N5 G1" loses its number, "N5G1" stays as it is.
        if (i == text.size() || text[i] == ' ' || text[i] == '*') {
            while (i < text.size() && text[i] == ' ')
                ++i;
            text.erase(0, i);
        }
    }
    // A space behind the checksum would fail the digit test below.
    TrimTrailingSpaces(text);
    const size_t star = text.rfind('*');
    if (star != std::string::npos && star + 1 < text.size()) {
        bool digits = true;
        for (size_t i = star + 1; i < text.size(); ++i)
            digits = digits && IsDigit(text[i]);
        if (digits) {
            text.erase(star);
            TrimTrailingSpaces(text);
        }
    }
}

}  // namespace

std::string CleanLineText(const std::string& text)
{
    // The comment goes first, so that a checksum written before it ends the text, where
    // StripOwnNumbering looks for it.
    std::string cut = text.substr(0, text.find(';'));
    StripOwnNumbering(cut);
    std::string out;
    out.reserve(cut.size());
    for (char ch : cut) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == ' ' || (c >= '*' && c <= 'z'))
            out.push_back(ch);
    }
    return out;
}

int LineChecksum(const std::string& wireLine)
{
    int sum = 0;
    for (char c : wireLine) {
        if (c == '*')
            break;
        sum ^= static_cast<unsigned char>(c);
    }
    return sum;
}

std::string MakeNumberedLine(const std::string& text, int lineNumber, double speedMultiplier,
                             double extrusionMultiplier)
{
    const std::string rewritten =
        ApplyMultiplier(ApplyMultiplier(text, 'F', speedMultiplier), 'E', extrusionMultiplier);
    std::string wire = " N";
    wire += std::to_string(lineNumber);
    wire += ' ';
    wire += CleanLineText(rewritten);
    wire += " *";
    // LineChecksum stops at the '*' just added, but the spaces before it count: " N1 M105 *" gives
    // 38.
    wire += std::to_string(LineChecksum(wire));
    return wire;
}
