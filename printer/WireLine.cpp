/*
 * Builds the wire form of a print line in a fixed order: scale F, then E, clean the result, add
 * the number, and checksum last. The checksum must follow the other steps because it covers the
 * exact bytes that stand before the star.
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
    // The last index makes the tail below start at size(), which gives an empty string; npos + 1
    // would wrap to 0 and append the whole text again.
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

std::string CleanLineText(const std::string& text)
{
    std::string cut = text.substr(0, text.find(';'));
    while (!cut.empty() && cut.back() == ' ')
        cut.pop_back();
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
    wire += std::to_string(LineChecksum(wire));
    return wire;
}
