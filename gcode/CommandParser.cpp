#include "gcode/CommandParser.h"

#include <cctype>
#include <cfloat>
#include <charconv>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool Contains(std::string_view word, std::string_view part)
{
    return word.find(part) != std::string_view::npos;
}

// Splits at runs of blanks; calls take(token) for each token in order.
template <typename Take>
void ForEachToken(std::string_view line, Take take)
{
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        if (i > start)
            take(line.substr(start, i - start));
    }
}

// For a number beyond the float range: too large (the stream read stores the
// largest float) or too small (zero)? A negative exponent means small; without
// one, the number is large when a digit other than 0 stands before the point.
bool OutOfRangeIsHuge(std::string_view number)
{
    size_t e = number.find_first_of("eE");
    if (e != std::string_view::npos)
        return number[e + 1] != '-';
    for (char c : number) {
        if (c == '.')
            return false;
        if (c != '0')
            return true;
    }
    return false;
}

}  // namespace

float ParseFloat(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    size_t numberStart = i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return -1.0f;
    // An exponent counts only when at least one digit follows the 'e' and its sign.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t k = i + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-'))
            ++k;
        if (k < text.size() && IsDigit(text[k])) {
            while (k < text.size() && IsDigit(text[k]))
                ++k;
            i = k;
        }
    }
    // from_chars takes no leading '+' and ignores the locale: the sign is applied here.
    float value = 0.0f;
    std::from_chars_result r = std::from_chars(text.data() + numberStart, text.data() + i, value);
    if (r.ec == std::errc::result_out_of_range)
        value = OutOfRangeIsHuge(text.substr(numberStart, i - numberStart)) ? FLT_MAX : 0.0f;
    return negative ? -value : value;
}

int ParseLine(std::string_view line, Vector3f& lastPosition, std::vector<Command>& out)
{
    int produced = 0;
    bool haveWord = false;
    bool isMove = false;
    Command move;
    ForEachToken(line, [&](std::string_view token) {
        if (!haveWord) {
            haveWord = true;
            if (Contains(token, ";"))
                return;  // a comment line
            if (Contains(token, "G21")) {
                out.emplace_back();
                out.back().kind = CommandKind::MetricUnits;
                ++produced;
            }
            if (Contains(token, "G1"))
                move.kind = CommandKind::LinearMove;
            else if (Contains(token, "G0"))
                move.kind = CommandKind::RapidMove;
            else
                return;
            isMove = true;
            move.where = lastPosition;
            move.f = 0.0f;
            move.e = -1.0f;
            return;
        }
        if (!isMove)
            return;
        // Every further word counts, even inside a trailing comment.
        std::string_view value = token.substr(1);
        if (Contains(token, "X"))
            move.where.x = ParseFloat(value);
        if (Contains(token, "Y"))
            move.where.y = ParseFloat(value);
        if (Contains(token, "Z"))
            move.where.z = ParseFloat(value);
        if (Contains(token, "E"))
            move.e = ParseFloat(value);
        if (Contains(token, "F"))
            move.f = ParseFloat(value);
    });
    if (!isMove)
        return produced;
    // Moves far below the bed are dropped; the position stays where it was.
    if (move.where.x < -100.0f || move.where.y < -100.0f)
        return produced;
    lastPosition = move.where;
    out.push_back(std::move(move));
    return produced + 1;
}
