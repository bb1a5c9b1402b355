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

Reply ClassifyReply(const std::string& line)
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
    return {ReplyKind::Unknown, {}};
}

bool ReadResendNumber(const std::string& text, long& number)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && text[i] == 'N')
        ++i;
    const char* start = text.c_str() + i;
    char* end = nullptr;
    number = std::strtol(start, &end, 10);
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
