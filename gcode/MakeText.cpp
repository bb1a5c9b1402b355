#include "gcode/MakeText.h"

#include <cstring>

#include "common/NumberFormat.h"

namespace {

bool IsKind(const std::vector<Command>& commands, size_t i, CommandKind a, CommandKind b)
{
    return i < commands.size() && (commands[i].kind == a || commands[i].kind == b);
}

// The text of the last number written in one place. Feed rates and heights
// repeat on line after line; formatting them once saves most of the time.
class RepeatedNumber {
public:
    void AppendTo(std::string& out, float value)
    {
        if (!m_valid || std::memcmp(&value, &m_value, sizeof value) != 0) {
            m_text.clear();
            AppendFloat(m_text, value);
            m_value = value;
            m_valid = true;
        }
        out += m_text;
    }

private:
    bool m_valid = false;
    float m_value = 0;
    std::string m_text;
};

// Writes commands one by one, remembering the last X, Y, Z and E written.
class TextWriter {
public:
    TextWriter(std::string& out, std::string_view layerText, const GCodeTextOptions& options)
        : m_out(out), m_layerText(layerText), m_options(options) {}

    void Write(std::vector<Command>& commands, size_t i);

private:
    void Number(float value) { AppendFloat(m_out, value); }
    void Word(const char* letter, float value)
    {
        m_out += letter;
        Number(value);
    }
    // The command's code with all three axes of p; the tool now stands there.
    void Target(const char* code, const Vector3f& p)
    {
        m_out += code;
        Word(" X", p.x);
        Word(" Y", p.y);
        Word(" Z", p.z);
        m_x = p.x;
        m_y = p.y;
        m_z = p.z;
    }
    void Comment(const std::string& comment)
    {
        if (!comment.empty()) {
            m_out += " ;";
            m_out += comment;
        }
    }
    void AxisReset(const Command& c);
    void Line(Command& c, bool isLayerChange);
    // A start that directly follows its stop is dropped together with it; of a
    // run of stops only the last is written.
    void Switch(const std::vector<Command>& commands, size_t i, CommandKind stop,
                CommandKind start, const char* stopText, const char* startText);

    std::string& m_out;
    RepeatedNumber m_feed, m_height;
    std::string_view m_layerText;
    const GCodeTextOptions& m_options;
    float m_x = -10.0f, m_y = -10.0f, m_z = -10.0f, m_e = -10.0f;
};

void TextWriter::AxisReset(const Command& c)
{
    m_out += "G92";
    if (c.where.x != m_x && c.where.x >= 0) {
        Word(" X", c.where.x);
        m_x = c.where.x;
    }
    if (c.where.y != m_y && c.where.y >= 0) {
        Word(" Y", c.where.y);
        m_y = c.where.y;
    }
    if (c.where.z != m_z && c.where.z >= 0) {
        Word(" Z", c.where.z);
        m_z = c.where.z;
    }
    if (c.e != m_e && c.e >= 0) {
        Word(" E", c.e);
        m_e = c.e;
    }
    m_out += '\n';
}

void TextWriter::Line(Command& c, bool isLayerChange)
{
    const Vector3f& p = c.where;
    bool moved = p.x != m_x || p.y != m_y || p.z != m_z;
    // Pull the filament back before a travel, so it does not ooze on the way.
    bool retract = moved && m_options.antioozeDistance != 0 && c.e == m_e && !m_options.Use3DGcode;
    const float distance = m_options.antioozeDistance;
    if (retract) {
        Word("G1 E", m_options.UseIncrementalEcode ? m_e - distance : -distance);
        Word("  F", m_options.antioozeSpeed);
        m_out += " ;antiooze retract\n";
    }
    m_out += "G1 ";
    if (p.x != m_x) {
        Word("X", p.x);
        m_out += ' ';
    }
    if (p.y != m_y) {
        Word("Y", p.y);
        m_out += ' ';
    }
    if (p.z != m_z) {
        m_out += 'Z';
        m_height.AppendTo(m_out, p.z);
        m_out += ' ';
    }
    if (c.e != m_e && (m_options.UseIncrementalEcode || c.e >= 0)) {
        Word("E", c.e);
        m_out += ' ';
    }
    m_out += 'F';
    m_feed.AppendTo(m_out, c.f);
    Comment(c.comment);
    m_out += '\n';
    if (retract) {
        Word("G1 E", m_options.UseIncrementalEcode ? m_e : distance);
        Word("  F", m_options.antioozeSpeed);
        m_out += " ;antiooze return\n";
    }
    m_x = p.x;
    m_y = p.y;
    m_z = p.z;
    if (isLayerChange) {
        m_out += m_layerText;
        m_out += '\n';
    }
    if (c.e >= 0)
        m_e = c.e;
}

void TextWriter::Switch(const std::vector<Command>& commands, size_t i, CommandKind stop,
                        CommandKind start, const char* stopText, const char* startText)
{
    if (commands[i].kind == start) {
        if (!(i > 0 && commands[i - 1].kind == stop))
            m_out += startText;
    } else if (!(i > 0 && IsKind(commands, i + 1, start, stop))) {
        m_out += stopText;
    }
}

void TextWriter::Write(std::vector<Command>& commands, size_t i)
{
    Command& c = commands[i];
    switch (c.kind) {
    case CommandKind::AxisReset:
        AxisReset(c);
        break;
    case CommandKind::RapidMove:
        Target("G0", c.where);
        m_out += '\n';
        break;
    case CommandKind::FullLinearMove:
        Target("G1", c.where);
        Word(" F", c.f);
        Comment(c.comment);
        m_out += '\n';
        break;
    case CommandKind::ExtrusionStart:
    case CommandKind::ExtrusionStop:
        Switch(commands, i, CommandKind::ExtrusionStop, CommandKind::ExtrusionStart, "M103\n", "M101\n");
        break;
    case CommandKind::CoolingFanOn:
    case CommandKind::CoolingFanOff:
        Switch(commands, i, CommandKind::CoolingFanOff, CommandKind::CoolingFanOn, "M107\n", "M106\n");
        break;
    case CommandKind::SelectFirstTool:
        m_out += "T0\n";
        break;
    case CommandKind::FeedRateOnly:
        // A feed line stays where the tool is.
        c.where = Vector3f(m_x, m_y, m_z);
        c.e = m_e;
        Line(c, false);
        break;
    case CommandKind::LayerChange:
        c.where.x = m_x;
        c.where.y = m_y;
        Line(c, true);
        break;
    case CommandKind::LinearMove:
        Line(c, false);
        break;
    default:
        break;
    }
}

// A rough size per command, so the text grows without repeated copying.
constexpr size_t kBytesPerCommand = 40;

}  // namespace

void MakeText(std::vector<Command>& commands, std::string& out, std::string_view startText,
              std::string_view layerText, std::string_view endText,
              const GCodeTextOptions& options)
{
    out.reserve(out.size() + startText.size() + endText.size() + 2 +
                commands.size() * kBytesPerCommand);
    out += startText;
    out += '\n';
    TextWriter writer(out, layerText, options);
    for (size_t i = 0; i < commands.size(); ++i)
        writer.Write(commands, i);
    out += endText;
    out += '\n';
}
