#include "printer/ReplyKind.h"

#include <cstdlib>
#include <cstring>

namespace {
bool StartsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

const char kFirmwareWarning[] = "[FIRMWARE WARNING] invalid M-Code received: M";

// "FIRMWARE_NAME:Teacup FIRMWARE_URL:..." and "FIRMWARE_NAME: Sprinter Experimental PROTOCOL_VERSION:1.0":
// the words after the colon up to the next KEY: field.
std::string FirmwareNameOf(const std::string& line)
{
    std::string rest = line.substr(std::strlen("FIRMWARE_NAME:"));
    const size_t first = rest.find_first_not_of(' ');
    rest = first == std::string::npos ? "" : rest.substr(first);
    std::string name;
    size_t pos = 0;
    while (pos < rest.size()) {
        size_t end = rest.find(' ', pos);
        if (end == std::string::npos)
            end = rest.size();
        const std::string word = rest.substr(pos, end - pos);
        // "Teacup FIRMWARE_URL:x" stops at the second word and gives "Teacup"; without a later
        // field the name runs to the line's end.
        if (word.find(':') != std::string::npos)
            break;  // the next field
        if (!name.empty())
            name += ' ';
        name += word;
        pos = end + 1;
    }
    return name;
}
}  // namespace

namespace {
Reply ClassifyExact(const std::string& line)
{
    // In the order of precedence: "ok" alone before "ok " with text.
    struct Prefix {
        const char* text;
        ReplyKind kind;
    };
    static const Prefix prefixes[] = {
        {"Echo:", ReplyKind::Echo},
        {"T:", ReplyKind::Temperature},
        {"E: ", ReplyKind::FirmwareError},
        {"ok ", ReplyKind::OkWithText},
        {"huh? ", ReplyKind::Huh},
        {"Resend:", ReplyKind::Resend},
        {"rs ", ReplyKind::TeacupResend},
        {kFirmwareWarning, ReplyKind::FirmwareWarning},
    };
    if (line == "ok")
        return {ReplyKind::Ok, {}};
    if (line == "start")
        return {ReplyKind::Start, {}};
    for (const Prefix& p : prefixes)
        if (StartsWith(line, p.text))
            return {p.kind, line.substr(std::strlen(p.text))};
    if (StartsWith(line, "FIRMWARE_NAME:"))
        return {ReplyKind::FirmwareName, FirmwareNameOf(line)};
    if (StartsWith(line, "Error: No Line Number with checksum"))
        return {ReplyKind::NumberlessChecksum, line.substr(std::strlen("Error: "))};
    if (StartsWith(line, "Serial Error: Line Number is not Last Line Number+1"))
        return {ReplyKind::LineNumberError, line.substr(std::strlen("Serial Error: "))};
    if (StartsWith(line, "Error:")) {
        const size_t text = line.find_first_not_of(' ', std::strlen("Error:"));
        return {ReplyKind::LineError, text == std::string::npos ? "" : line.substr(text)};
    }
    static const char* const info[] = {"Unknown command:", "X:", "cap:", "Queue:", "Sprinter", "Free Ram:",
                                       "Plan Buffer Size:", "Soft PWM Init", "Planner Init", "Stepper Timer init",
                                       "echo:"};
    for (const char* prefix : info)
        if (StartsWith(line, prefix))
            return {ReplyKind::Info, {}};
    return {ReplyKind::Unknown, {}};
}

// The replies a damaged line is read against. '#' is a number (digits, a
// leading '-'), '*' at the end any text.
const char* const kTemplates[] = {
    "ok",
    "ok T:*",
    "start",
    "Resend:#",
    "rs N# Expected checksum #",
    "rs N# Expected line number #",
    "Error: checksum mismatch, Last Line:#",
    "Error: No Checksum with line number, Last Line:#",
    "Error: No Line Number with checksum, Last Line:#",
    "Serial Error: Line Number is not Last Line Number+1, Last Line:#",
    "E: Bad M-code #",
    "FIRMWARE_NAME:*",
};

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-'; }

// Whether line[j..] matches tmpl[i..] with at most `budget` characters
// changed, missing or extra; appends the repaired text to `out`.
bool Match(const std::string& line, size_t j, const char* tmpl, size_t i, int budget, std::string& out)
{
    const size_t keep = out.size();
    auto fail = [&] {
        out.resize(keep);
        return false;
    };
    if (tmpl[i] == '\0') {
        if (j == line.size())
            return true;
        // One extra character at the end.
        return budget > 0 && j + 1 == line.size() ? true : fail();
    }
    if (tmpl[i] == '*' && tmpl[i + 1] == '\0') {
        out += line.substr(j);
        return true;
    }
    if (tmpl[i] == '#') {
        size_t end = j;
        while (end < line.size() && IsNumberChar(line[end]))
            ++end;
        if (end == j)
            return fail();  // no number: too damaged to read
        out += line.substr(j, end - j);
        if (Match(line, end, tmpl, i + 1, budget, out))
            return true;
        return fail();
    }
    if (j < line.size() && line[j] == tmpl[i]) {
        out += tmpl[i];
        if (Match(line, j + 1, tmpl, i + 1, budget, out))
            return true;
        out.resize(keep);
    }
    if (budget == 0)
        return fail();
    // Changed, missing, extra.
    out += tmpl[i];
    if (j < line.size() && Match(line, j + 1, tmpl, i + 1, budget - 1, out))
        return true;
    out.resize(keep);
    out += tmpl[i];
    if (Match(line, j, tmpl, i + 1, budget - 1, out))
        return true;
    out.resize(keep);
    if (j < line.size() && Match(line, j + 1, tmpl, i, budget - 1, out))
        return true;
    return fail();
}
}  // namespace

Reply ClassifyReply(const std::string& line, bool* repaired)
{
    if (repaired)
        *repaired = false;
    // The replies that steer the flow, exactly, then one character away from
    // exactly one of them; only then the looser forms ("ok " with any text,
    // "Error:" with any reason), which a damaged reply must not fall into.
    for (int budget = 0; budget <= 1 && !line.empty(); ++budget) {
        std::string found;
        int matches = 0;
        for (const char* tmpl : kTemplates) {
            std::string text;
            if (Match(line, 0, tmpl, 0, budget, text)) {
                ++matches;
                found = text;
            }
        }
        if (matches == 1) {
            const Reply reply = ClassifyExact(found);
            if (repaired)
                *repaired = budget > 0;
            return reply;
        }
        if (matches > 1)
            break;  // more than one: never guessed
        if (budget == 0) {
            const Reply loose = ClassifyExact(line);
            // A known form other than the flow's own replies is taken as it is.
            if (loose.kind != ReplyKind::Unknown && loose.kind != ReplyKind::LineError &&
                loose.kind != ReplyKind::OkWithText && loose.kind != ReplyKind::Resend &&
                loose.kind != ReplyKind::TeacupResend && loose.kind != ReplyKind::NumberlessChecksum &&
                loose.kind != ReplyKind::LineNumberError)
                return loose;
        }
    }
    return ClassifyExact(line);
}

bool ReadResendNumber(const std::string& text, long& number)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && text[i] == 'N')
        ++i;
    // For "N7 Expected checksum 98" parsing starts at the 7 and stops at the blank. A minus sign
    // is accepted, and an overflowing number is clamped yet still returns true.
    const char* start = text.c_str() + i;
    char* end = nullptr;
    number = std::strtol(start, &end, 10);
    // Without digits strtol leaves end at start and number at 0, a valid line number, so callers
    // must test the result first.
    return end != start;
}

bool ReadLastLine(const std::string& line, long& number)
{
    const size_t at = line.rfind("Last Line:");
    if (at == std::string::npos)
        return false;
    const char* start = line.c_str() + at + std::strlen("Last Line:");
    char* end = nullptr;
    number = std::strtol(start, &end, 10);
    return end != start;
}
