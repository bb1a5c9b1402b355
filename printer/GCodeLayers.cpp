/*
 * Walks a GCode program once from top to bottom with a model of the machine (position, modes,
 * feed, fan, temperatures) and notes the state at each new height where the head extrudes.
 * IndexLayers hands every text line to an Indexer, which splits it into words, updates its
 * MachineState and appends a LayerStart when an extruding move lies above the last layer. Lines
 * must come in file order, since each is read against the state the earlier ones left. ProgramHash
 * numbers nothing but splits lines the same way, and LayerOfLine searches the finished list.
 */
#include "printer/GCodeLayers.h"

#include <charconv>
#include <cmath>

namespace {

// Heights closer than this are one layer (a program's Z words carry at most
// a few decimals).
constexpr double kSameHeight = 1e-4;
constexpr double kNoMove = 1e-9;

// The words of one line that matter here. Lower-case letters count as upper case.
struct Words {
    bool has[26] = {};
    double value[26] = {};
    // Callers must pass an upper-case letter, as the index is its distance from 'A'. An absent
    // letter reads as 0, so Has comes before Get where 0 would mean something.
    bool Has(char c) const { return has[c - 'A']; }
    double Get(char c) const { return value[c - 'A']; }
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the number at text[i]: sign, digits, point, digits, and an exponent
// written with a lower-case "e" (an upper-case E is the extruder's word).
bool ReadNumber(std::string_view text, size_t& i, double& value)
{
    const size_t start = i;
    size_t j = i;
    if (j < text.size() && (text[j] == '-' || text[j] == '+'))
        ++j;
    const size_t digitsFrom = j;
    while (j < text.size() && (IsDigit(text[j]) || text[j] == '.'))
        ++j;
    if (j == digitsFrom)
        return false;
    // An "e" belongs to the number only when a digit, or a sign and a digit, follows: "1e-3" is
    // read whole, while "1e" stops after the 1.
    if (j + 1 < text.size() && text[j] == 'e' &&
        (IsDigit(text[j + 1]) || ((text[j + 1] == '-' || text[j + 1] == '+') && j + 2 < text.size() &&
                                  IsDigit(text[j + 2])))) {
        j += 2;
        while (j < text.size() && IsDigit(text[j]))
            ++j;
    }
    // from_chars takes a minus but no leading plus, so the plus is stepped over.
    const char* from = text.data() + start + (text[start] == '+' ? 1 : 0);
    const auto result = std::from_chars(from, text.data() + j, value);
    i = j;
    return result.ec == std::errc();
}

// The first value of each letter; the comment (";", or in parentheses) and a
// checksum ("*") end the words.
Words ReadWords(std::string_view line)
{
    Words w;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ';' || c == '*')
            break;
        if (c == '(') {
            const size_t close = line.find(')', i);
            if (close == std::string_view::npos)
                break;
            i = close + 1;
            continue;
        }
        const char letter = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        ++i;
        if (letter < 'A' || letter > 'Z')
            continue;
        double value = 0;
        const bool number = ReadNumber(line, i, value);
        const int k = letter - 'A';
        // A letter without a readable number still counts as present, with 0: "G28 X" has to name
        // the X axis.
        if (!w.has[k]) {
            w.has[k] = true;
            w.value[k] = number ? value : 0;
        }
    }
    return w;
}

bool IsCode(const Words& w, char letter, int code)
{
    return w.Has(letter) && std::fabs(w.Get(letter) - code) < 1e-6;
}

struct MachineState {
    double x = 0, y = 0, z = 0, e = 0;
    bool xyKnown = false;
    bool relativeXYZ = false;
    bool relativeE = false;
    double feed = 0;
    int fan = 0;
    double hotend = -1, bed = -1;
    bool extruderOn = false;
};

// s is the state before the layer's first line and z the height the layer extrudes at, so z is
// passed separately instead of being read from s.z.
LayerStart LayerFrom(const MachineState& s, int line, double z)
{
    LayerStart l;
    l.line = line;
    l.z = z;
    l.e = s.relativeE ? 0 : s.e;
    l.relativeE = s.relativeE;
    l.relativeXYZ = s.relativeXYZ;
    l.feed = s.feed;
    l.fan = s.fan;
    l.hotend = s.hotend;
    l.bed = s.bed;
    l.xyKnown = s.xyKnown;
    l.x = s.x;
    l.y = s.y;
    l.extruderOn = s.extruderOn;
    return l;
}

class Indexer {
public:
    explicit Indexer(ProgramLayers& out) : m_out(out) {}

    void Line(int index, std::string_view text)
    {
        const Words w = ReadWords(text);
        const MachineState before = m_state;
        bool extrudes = false;
        if (w.Has('G')) {
            if (IsCode(w, 'G', 0) || IsCode(w, 'G', 1) || IsCode(w, 'G', 2) || IsCode(w, 'G', 3))
                extrudes = Move(w);
            else if (IsCode(w, 'G', 28))
                Home(w);
            else if (IsCode(w, 'G', 90))
                m_state.relativeXYZ = m_state.relativeE = false;
            else if (IsCode(w, 'G', 91))
                m_state.relativeXYZ = m_state.relativeE = true;
            else if (IsCode(w, 'G', 92))
                SetPosition(w);
        } else if (w.Has('M')) {
            Machine(w);
        } else if (w.Has('X') || w.Has('Y') || w.Has('Z') || w.Has('E') || w.Has('F')) {
            extrudes = Move(w);  // a move that repeats the last G word
        }
        // Any change of Z counts, by G28 and G92 too. After a lift "G1 Z0.8" and "G1 Z0.4" back
        // down, the second line is the one remembered.
        if (std::fabs(m_state.z - before.z) > kNoMove) {
            m_zLine = index;
            m_atZLine = before;
        }
        if (!extrudes)
            return;
        // Layers only rise: with the last one at 0.2, an extrusion at 0.2 or lower adds nothing,
        // and one at 0.4 does.
        if (m_hasLayer && m_state.z <= m_lastLayerZ + kSameHeight)
            return;
        // The first extrusion at a new height: the layer began where Z got there.
        const bool fromZLine = m_zLine >= 0 && m_zLine < index;
        LayerStart layer = fromZLine ? LayerFrom(m_atZLine, m_zLine, m_state.z) : LayerFrom(before, index, m_state.z);
        layer.number = static_cast<int>(m_out.layers.size());
        m_out.layers.push_back(layer);
        m_hasLayer = true;
        m_lastLayerZ = m_state.z;
    }

private:
    // Returns whether the move extrudes.
    bool Move(const Words& w)
    {
        MachineState& s = m_state;
        // A position no printer can reach (a sum that overflowed) is not taken.
        auto axis = [&](char letter, double& position) {
            if (!w.Has(letter))
                return;
            // With X at 10, the word X5 leads to 15 in relative mode and to 5 in absolute mode.
            const double to = s.relativeXYZ ? position + w.Get(letter) : w.Get(letter);
            if (std::isfinite(to))
                position = to;
        };
        const double x0 = s.x, y0 = s.y;
        axis('X', s.x);
        axis('Y', s.y);
        axis('Z', s.z);
        m_xKnown = m_xKnown || w.Has('X');
        m_yKnown = m_yKnown || w.Has('Y');
        s.xyKnown = m_xKnown && m_yKnown;
        if (w.Has('F'))
            s.feed = w.Get('F');
        // Printing is extruding while the head moves: a retraction, or the
        // filament pushed back after one, prints nothing.
        const bool moved = std::fabs(s.x - x0) > kNoMove || std::fabs(s.y - y0) > kNoMove;
        bool extrudes = false;
        if (w.Has('E')) {
            const double e = std::isfinite(w.Get('E')) ? w.Get('E') : s.e;
            if (s.relativeE) {
                // In relative mode the word is itself the amount fed, so it is compared with zero
                // and s.e stays as it was.
                extrudes = moved && e > kNoMove;
            } else {
                // With E at 5, "X10 E5.2" prints. A retraction "E4" prints nothing but still moves
                // s.e to 4, so that the next E word is measured from there.
                extrudes = moved && e > s.e + kNoMove;
                s.e = e;
            }
        } else if (s.extruderOn) {
            extrudes = moved;  // 3D GCode runs the extruder by M101 while the head moves
        }
        return extrudes;
    }

    void Home(const Words& w)
    {
        // Without an axis letter G28 homes all three; with letters only those, and their numbers
        // are ignored.
        const bool all = !w.Has('X') && !w.Has('Y') && !w.Has('Z');
        if (all || w.Has('X'))
            m_state.x = 0;
        if (all || w.Has('Y'))
            m_state.y = 0;
        if (all || w.Has('Z'))
            m_state.z = 0;
        m_xKnown = m_xKnown || all || w.Has('X');
        m_yKnown = m_yKnown || all || w.Has('Y');
        m_state.xyKnown = m_xKnown && m_yKnown;
    }

    // A bare G92 sets all four positions to 0; otherwise axes not named keep theirs. Move depends
    // on "G92 E0": after E812, a following "X10 E0.5" would otherwise look like a retraction and
    // its layer could be missed.
    void SetPosition(const Words& w)
    {
        const bool all = !w.Has('X') && !w.Has('Y') && !w.Has('Z') && !w.Has('E');
        if (all || w.Has('X'))
            m_state.x = w.Has('X') ? w.Get('X') : 0;
        if (all || w.Has('Y'))
            m_state.y = w.Has('Y') ? w.Get('Y') : 0;
        m_xKnown = m_xKnown || all || w.Has('X');
        m_yKnown = m_yKnown || all || w.Has('Y');
        m_state.xyKnown = m_xKnown && m_yKnown;
        if (all || w.Has('Z'))
            m_state.z = w.Has('Z') ? w.Get('Z') : 0;
        if (all || w.Has('E'))
            m_state.e = w.Has('E') ? w.Get('E') : 0;
    }

    void Machine(const Words& w)
    {
        MachineState& s = m_state;
        const auto sValue = [&](double fallback) { return w.Has('S') ? w.Get('S') : fallback; };
        // M82 and M83 change E alone, while G90 and G91 set E together with the axes, so the
        // latest of the four decides for E.
        if (IsCode(w, 'M', 82)) {
            s.relativeE = false;
        } else if (IsCode(w, 'M', 83)) {
            s.relativeE = true;
        } else if (IsCode(w, 'M', 104) || IsCode(w, 'M', 109)) {
            if (w.Has('S'))
                s.hotend = w.Get('S');
        } else if (IsCode(w, 'M', 140) || IsCode(w, 'M', 190)) {
            if (w.Has('S'))
                s.bed = w.Get('S');
        } else if (IsCode(w, 'M', 106)) {
            // M106 without S means full speed. The limits are applied before rounding, so lround
            // sees only values between 0 and 255: S300 gives 255 and S127.5 gives 128.
            const double v = sValue(255);
            s.fan = v <= 0 ? 0 : v >= 255 ? 255 : static_cast<int>(std::lround(v));
        } else if (IsCode(w, 'M', 107)) {
            s.fan = 0;
        } else if (IsCode(w, 'M', 101)) {
            s.extruderOn = true;
        } else if (IsCode(w, 'M', 103)) {
            s.extruderOn = false;
        }
    }

    ProgramLayers& m_out;
    MachineState m_state;
    bool m_xKnown = false, m_yKnown = false;
    int m_zLine = -1;            // the last line that changed Z
    MachineState m_atZLine;      // the state just before it
    bool m_hasLayer = false;
    double m_lastLayerZ = 0;
};

}  // namespace

void ForEachTextLine(std::string_view text, const std::function<void(int, std::string_view)>& each)
{
    size_t pos = 0;
    int index = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        each(index++, text.substr(pos, end - pos));
        if (end == text.size())
            break;
        pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

uint64_t ProgramHash(std::string_view text)
{
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    ForEachTextLine(text, [&](int, std::string_view line) {
        for (const char c : line) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        // Each line's end goes in as one LF whatever the text uses; without it "ab" and the two
        // lines "a" and "b" would hash alike.
        h ^= '\n';
        h *= 1099511628211ull;
    });
    return h;
}

ProgramLayers IndexLayers(std::string_view text)
{
    ProgramLayers program;
    Indexer indexer(program);
    ForEachTextLine(text, [&](int index, std::string_view line) {
        indexer.Line(index, line);
        program.lines = index + 1;
    });
    return program;
}

int LayerOfLine(const ProgramLayers& program, int line)
{
    if (program.layers.empty())
        return -1;
    int lo = 0, hi = static_cast<int>(program.layers.size()) - 1;
    if (line < program.layers[0].line)
        return 0;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (program.layers[mid].line <= line)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}
