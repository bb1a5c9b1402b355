#include "gcode/MakeText.h"

#include <algorithm>
#include <cstring>

#include "common/NumberFormat.h"
#include "common/ParallelFor.h"

namespace {

bool IsKind(const std::vector<Command>& commands, size_t i, CommandKind a, CommandKind b)
{
    return i < commands.size() && (commands[i].kind == a || commands[i].kind == b);
}

// The text of about a line, gathered in a small buffer and handed to the
// output in one piece: appending a std::string word by word cost more than
// formatting the numbers.
class LineBuffer {
public:
    explicit LineBuffer(std::string& out) : m_out(out) {}
    ~LineBuffer() { Flush(); }
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    LineBuffer& operator+=(char c)
    {
        if (m_size == sizeof m_buffer) Flush();
        m_buffer[m_size++] = c;
        return *this;
    }
    LineBuffer& operator+=(std::string_view text)
    {
        if (m_size + text.size() > sizeof m_buffer) {
            Flush();
            if (text.size() > sizeof m_buffer) {
                m_out.append(text);
                return *this;
            }
        }
        std::memcpy(m_buffer + m_size, text.data(), text.size());
        m_size += text.size();
        return *this;
    }
    void Number(double value)
    {
        if (m_size + kMaxFloatChars > sizeof m_buffer) Flush();
        m_size += WriteFloat(m_buffer + m_size, value);
    }
    // The output with everything gathered so far in it.
    std::string& Out()
    {
        Flush();
        return m_out;
    }

private:
    void Flush()
    {
        m_out.append(m_buffer, m_size);
        m_size = 0;
    }

    std::string& m_out;
    char m_buffer[512];
    size_t m_size = 0;
};

// The text of the last number written in one place. Feed rates and heights
// repeat on line after line; formatting them once saves most of the time.
class RepeatedNumber {
public:
    void AppendTo(LineBuffer& out, float value)
    {
        if (!m_valid || std::memcmp(&value, &m_value, sizeof value) != 0) {
            m_size = WriteFloat(m_text, value);
            m_value = value;
            m_valid = true;
        }
        out += std::string_view(m_text, m_size);
    }

private:
    bool m_valid = false;
    float m_value = 0;
    char m_text[kMaxFloatChars];
    size_t m_size = 0;
};

// The last X, Y, Z and E the text has written: what the next line leaves out
// when it repeats them.
struct TextPosition {
    float x = -10.0f, y = -10.0f, z = -10.0f, e = -10.0f;
};

// Feed lines and layer changes are written at the position the text has
// reached; they are given it first, so the list holds what the text says.
void FillPosition(Command& c, const TextPosition& at)
{
    if (c.kind == CommandKind::FeedRateOnly) {
        c.where = Vector3f(at.x, at.y, at.z);
        c.e = at.e;
    } else if (c.kind == CommandKind::LayerChange) {
        c.where.x = at.x;
        c.where.y = at.y;
    }
}

// The position once c is written (after FillPosition).
void Advance(const Command& c, TextPosition& at)
{
    switch (c.kind) {
    case CommandKind::AxisReset:
        // Only the axes given, and only those that change.
        if (c.where.x != at.x && c.where.x >= 0) at.x = c.where.x;
        if (c.where.y != at.y && c.where.y >= 0) at.y = c.where.y;
        if (c.where.z != at.z && c.where.z >= 0) at.z = c.where.z;
        if (c.e != at.e && c.e >= 0) at.e = c.e;
        break;
    case CommandKind::RapidMove:
    case CommandKind::FullLinearMove:
        at.x = c.where.x;
        at.y = c.where.y;
        at.z = c.where.z;
        break;
    case CommandKind::FeedRateOnly:
    case CommandKind::LayerChange:
    case CommandKind::LinearMove:
        at.x = c.where.x;
        at.y = c.where.y;
        at.z = c.where.z;
        if (c.e >= 0) at.e = c.e;
        break;
    default:
        break;
    }
}

// Writes commands one by one from a known position.
class TextWriter {
public:
    TextWriter(std::string& out, std::string_view layerText, const GCodeTextOptions& options,
               const TextPosition& start = TextPosition())
        : m_out(out), m_layerText(layerText), m_options(options), m_at(start) {}

    void Write(std::vector<Command>& commands, size_t i)
    {
        Command& c = commands[i];
        FillPosition(c, m_at);
        Format(commands, i);
        Advance(c, m_at);
    }
    std::string& Out() { return m_out.Out(); }
    const TextPosition& Position() const { return m_at; }
    void MoveTo(const TextPosition& at) { m_at = at; }

private:
    void Format(const std::vector<Command>& commands, size_t i);
    void Number(float value) { m_out.Number(value); }
    void Word(const char* letter, float value)
    {
        m_out += letter;
        Number(value);
    }
    // The command's code with all three axes of p.
    void Target(const char* code, const Vector3f& p)
    {
        m_out += code;
        Word(" X", p.x);
        Word(" Y", p.y);
        Word(" Z", p.z);
    }
    void Comment(const std::string& comment)
    {
        if (!comment.empty()) {
            m_out += " ;";
            m_out += comment;
        }
    }
    void AxisReset(const Command& c);
    void Line(const Command& c, bool isLayerChange);
    // A start that directly follows its stop is dropped together with it; of a
    // run of stops only the last is written.
    void Switch(const std::vector<Command>& commands, size_t i, CommandKind stop,
                CommandKind start, const char* stopText, const char* startText);

    LineBuffer m_out;
    RepeatedNumber m_feed, m_height;
    std::string_view m_layerText;
    const GCodeTextOptions& m_options;
    TextPosition m_at;
};

void TextWriter::AxisReset(const Command& c)
{
    m_out += "G92";
    if (c.where.x != m_at.x && c.where.x >= 0)
        Word(" X", c.where.x);
    if (c.where.y != m_at.y && c.where.y >= 0)
        Word(" Y", c.where.y);
    if (c.where.z != m_at.z && c.where.z >= 0)
        Word(" Z", c.where.z);
    if (c.e != m_at.e && c.e >= 0)
        Word(" E", c.e);
    m_out += '\n';
}

void TextWriter::Line(const Command& c, bool isLayerChange)
{
    const Vector3f& p = c.where;
    const float lastE = m_at.e;
    bool moved = p.x != m_at.x || p.y != m_at.y || p.z != m_at.z;
    // Pull the filament back before a travel, so it does not ooze on the way.
    bool retract = moved && m_options.antioozeDistance != 0 && c.e == lastE && !m_options.Use3DGcode;
    const float distance = m_options.antioozeDistance;
    if (retract) {
        Word("G1 E", m_options.UseIncrementalEcode ? lastE - distance : -distance);
        Word("  F", m_options.antioozeSpeed);
        m_out += " ;antiooze retract\n";
    }
    m_out += "G1 ";
    if (p.x != m_at.x) {
        Word("X", p.x);
        m_out += ' ';
    }
    if (p.y != m_at.y) {
        Word("Y", p.y);
        m_out += ' ';
    }
    if (p.z != m_at.z) {
        m_out += 'Z';
        m_height.AppendTo(m_out, p.z);
        m_out += ' ';
    }
    if (c.e != lastE && (m_options.UseIncrementalEcode || c.e >= 0)) {
        Word("E", c.e);
        m_out += ' ';
    }
    m_out += 'F';
    m_feed.AppendTo(m_out, c.f);
    Comment(c.comment);
    m_out += '\n';
    if (retract) {
        Word("G1 E", m_options.UseIncrementalEcode ? lastE : distance);
        Word("  F", m_options.antioozeSpeed);
        m_out += " ;antiooze return\n";
    }
    if (isLayerChange) {
        m_out += m_layerText;
        m_out += '\n';
    }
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

void TextWriter::Format(const std::vector<Command>& commands, size_t i)
{
    const Command& c = commands[i];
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
    case CommandKind::LinearMove:
        Line(c, false);
        break;
    case CommandKind::LayerChange:
        Line(c, true);
        break;
    default:
        break;
    }
}

// A rough size per command, so the text grows without repeated copying.
constexpr size_t kBytesPerCommand = 40;

// Below this many commands a piece of text is written on one thread.
constexpr size_t kMinCommandsPerChunk = 1024;

}  // namespace

struct GCodeTextStream::Writer {
    Writer(std::string& out, std::string_view layer, const GCodeTextOptions& textOptions)
        : options(textOptions), layerText(layer), text(out, layerText, options) {}
    std::string& Out() { return text.Out(); }
    // Copies: the caller's may be gone before the last write (a temporary
    // string made for the constructor's argument is gone at once).
    const GCodeTextOptions options;
    const std::string layerText;
    TextWriter text;
};

GCodeTextStream::GCodeTextStream(std::string& out, std::string_view startText, std::string_view layerText,
                                 const GCodeTextOptions& options)
    : m_writer(std::make_unique<Writer>(out, layerText, options))
{
    out += startText;
    out += '\n';
}

GCodeTextStream::~GCodeTextStream() = default;

void GCodeTextStream::WriteReady(std::vector<Command>& commands, unsigned threads)
{
    if (commands.size() <= m_written + 1)
        return;
    const size_t begin = m_written, end = commands.size() - 1;
    std::string& out = m_writer->Out();
    const size_t needed = out.size() + (end - begin) * kBytesPerCommand;
    if (needed > out.capacity())
        out.reserve(std::max(needed, 2 * out.capacity()));  // grows by doubling, as appending would
    m_written = end;
    const size_t chunks = ChunkCount(end - begin, threads, kMinCommandsPerChunk);
    if (chunks <= 1) {
        for (size_t i = begin; i < end; ++i)
            m_writer->text.Write(commands, i);
        m_writer->Out();  // the text so far is in out when this returns
        return;
    }

    // Where each piece starts is known without writing anything before it:
    // one quick pass fills and follows the positions, then the pieces are
    // written side by side and joined in order.
    std::vector<TextPosition> starts(chunks);
    TextPosition at = m_writer->text.Position();
    for (size_t c = 0, i = begin; c < chunks; ++c) {
        starts[c] = at;
        for (const size_t pieceEnd = begin + ChunkEnd(end - begin, chunks, c); i < pieceEnd; ++i) {
            FillPosition(commands[i], at);
            Advance(commands[i], at);
        }
    }
    std::vector<std::string> pieces(chunks);
    ParallelChunks(end - begin, threads, kMinCommandsPerChunk, [&](size_t c, size_t from, size_t to) {
        pieces[c].reserve((to - from) * kBytesPerCommand);
        TextWriter piece(pieces[c], m_writer->layerText, m_writer->options, starts[c]);
        for (size_t i = begin + from; i < begin + to; ++i)
            piece.Write(commands, i);
    });
    for (const std::string& piece : pieces)
        out += piece;
    m_writer->text.MoveTo(at);
}

void GCodeTextStream::Finish(std::vector<Command>& commands, std::string_view endText)
{
    for (; m_written < commands.size(); ++m_written)
        m_writer->text.Write(commands, m_written);
    std::string& out = m_writer->Out();
    out += endText;
    out += '\n';
}

void MakeText(std::vector<Command>& commands, std::string& out, std::string_view startText,
              std::string_view layerText, std::string_view endText,
              const GCodeTextOptions& options)
{
    out.reserve(out.size() + startText.size() + endText.size() + 2 +
                commands.size() * kBytesPerCommand);
    GCodeTextStream stream(out, startText, layerText, options);
    stream.Finish(commands, endText);
}
