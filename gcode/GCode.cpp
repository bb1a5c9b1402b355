#include "gcode/GCode.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "common/NumberFormat.h"
#include "common/TextBuffer.h"
#include "gcode/CommandParser.h"

namespace {

// How fast the estimate assumes the tool moves along the path: 200 m an hour.
constexpr double kMillimetresPerHour = 200000.0;

void Widen(Vector3f& lo, Vector3f& hi, const Vector3f& p)
{
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], p[a]);
        hi[a] = std::max(hi[a], p[a]);
    }
}

}  // namespace

bool GCode::Read(TextBuffer& result, const std::string& filename) { return ReadFile(&result, filename); }

bool GCode::Read(const std::string& filename) { return ReadFile(nullptr, filename); }

bool GCode::ReadFile(TextBuffer* result, const std::string& filename)
{
    // Open first: a name that cannot be read must not cost the program and
    // the text the user had.
    std::ifstream in(filename, std::ios::binary);
    if (!in)
        return false;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    commands.clear();

    Min = Vector3f(1e8f, 1e8f, 1e8f);
    Max = Vector3f(-1e8f, -1e8f, -1e8f);
    Vector3f lastPosition(0.0f, 0.0f, 0.0f);
    std::string text;
    if (result != nullptr)
        text.reserve(data.size() + 1);
    size_t pos = 0;
    while (pos < data.size()) {
        // LF, CR LF and CR alone each end a line: a file from an old Mac
        // editor must not read as one line and lose everything after its first.
        size_t end = data.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = data.size();
        std::string_view line(data.data() + pos, end - pos);
        if (result != nullptr) {
            text.append(line);
            text += '\n';
        }
        size_t first = commands.size();
        ParseLine(line, lastPosition, commands);
        for (size_t k = first; k < commands.size(); ++k) {
            if (commands[k].IsMove())
                Widen(Min, Max, commands[k].where);
        }
        pos = end + (data.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    Center = (Min + Max) * 0.5f;
    if (result != nullptr)
        result->SetText(text);
    return true;
}

double GCode::PathLength(float drawStart, float drawEnd) const
{
    const size_t n = commands.size();
    const float count = static_cast<float>(n);
    // Fractions out of 0..1 are clamped rather than trusted as indices.
    long first = static_cast<long>(std::clamp(drawStart, 0.0f, 1.0f) * count);
    long end = static_cast<long>(std::clamp(drawEnd, 0.0f, 1.0f) * count);
    Vector3f position(0.0f, 0.0f, 0.0f);
    double length = 0.0;
    for (long i = first; i < end && i < static_cast<long>(n); ++i) {
        const Command& c = commands[static_cast<size_t>(i)];
        switch (c.kind) {
        case CommandKind::RapidMove:
        case CommandKind::LinearMove:
        case CommandKind::FullLinearMove:
            length += (c.where - position).length();
            break;
        default:
            break;
        }
        if (c.kind != CommandKind::ExtrusionStart && c.kind != CommandKind::ExtrusionStop)
            position = c.where;
    }
    return length;
}

std::string GCode::LengthText(float drawStart, float drawEnd) const
{
    double length = PathLength(drawStart, drawEnd);
    std::string text = "Length: ";
    AppendFloat(text, static_cast<float>(length / 1000.0));
    text += " - ";
    AppendFloat(text, static_cast<float>(length / kMillimetresPerHour));
    text += " Hour.";
    return text;
}
