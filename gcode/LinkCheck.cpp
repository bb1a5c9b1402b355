/*
 * Compares how long a program's moves last with how long their text lines take to cross the serial
 * link, and reports where the link falls behind. WireBytes sizes each line as sent; StarvedMoves
 * pairs those sizes with the line end times in ProgramTime and slides a window over the moves to
 * mark the starved ones. StarvedRuns turns the marks into line ranges, while FindLinkStretches
 * tallies them by layer and joins neighbouring layers. No state is kept between calls, but the
 * text and the ProgramTime must describe the same program, since they are matched by line index.
 */
#include "gcode/LinkCheck.h"

#include <algorithm>
#include <cstdio>

namespace {

// Moves the firmware holds queued: a queue's worth over faster than its lines
// arrive leaves it empty.
constexpr size_t kQueuedMoves = 15;
constexpr size_t kLineEndBytes = 2;  // CR LF

bool IsMove(std::string_view line)
{
    size_t i = line.find_first_not_of(' ');
    if (i == std::string_view::npos || i + 1 >= line.size() || (line[i] != 'G' && line[i] != 'g'))
        return false;
    if (line[i + 1] != '0' && line[i + 1] != '1')
        return false;
    // The code must end after one digit, so "G1 X5" and "G1X5" count as moves but "G10" does not.
    return i + 2 >= line.size() || line[i + 2] < '0' || line[i + 2] > '9';
}

// Calls each(index, line) with the line break removed. Empty lines are counted too, which keeps
// the index in step with ProgramTime::lineEnd; a final line break adds no extra line.
template <class Each>
void ForEachLine(std::string_view text, Each each)
{
    size_t start = 0, index = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        each(index++, line);
        start = end + 1;
    }
}

}  // namespace

std::vector<size_t> WireBytes(std::string_view text)
{
    std::vector<size_t> bytes;
    long number = 0;
    std::string wire;
    ForEachLine(text, [&](size_t, std::string_view line) {
        std::string_view cut = line.substr(0, line.find(';'));
        while (!cut.empty() && cut.back() == ' ')
            cut.remove_suffix(1);
        // The line number is part of the size: its digits grow as the print goes on.
        wire = " N" + std::to_string(number) + " ";
        const size_t head = wire.size();
        for (char ch : cut) {
            const unsigned char c = static_cast<unsigned char>(ch);
            if (c == ' ' || (c >= '*' && c <= 'z'))
                wire.push_back(ch);
        }
        if (wire.size() == head) {
            bytes.push_back(0);  // nothing to send once the comment is gone
            return;
        }
        // Only lines that are sent take a number, so comment lines do not lengthen later ones.
        ++number;
        wire += " *";
        int sum = 0;
        for (char c : wire) {
            if (c == '*')
                break;
            // The checksum is the XOR of the bytes before the asterisk; only its count of decimal
            // digits matters here.
            sum ^= static_cast<unsigned char>(c);
        }
        bytes.push_back(wire.size() + std::to_string(sum).size() + kLineEndBytes);
    });
    return bytes;
}

namespace {

struct TimedMove {
    size_t line;
    double seconds, wire;
};

// The moves in order with their seconds and their line's seconds on the wire,
// each marked when a window of a queue's worth of moves around it is over
// before its lines have arrived.
std::vector<TimedMove> StarvedMoves(std::string_view text, const ProgramTime& time, int baud,
                                    std::vector<bool>& starved)
{
    std::vector<TimedMove> moves;
    starved.clear();
    if (baud <= 0)
        return moves;
    const std::vector<size_t> bytes = WireBytes(text);
    ForEachLine(text, [&](size_t i, std::string_view line) {
        if (i >= time.lineEnd.size() || i >= bytes.size() || bytes[i] == 0 || !IsMove(line))
            return;
        // lineEnd is cumulative, so a line's own time is the difference from the line before.
        const double seconds = time.lineEnd[i] - (i == 0 ? 0.0 : time.lineEnd[i - 1]);
        // Moves that take no time are left out and fill no place in the window.
        if (seconds > 0)
            moves.push_back({i, seconds, static_cast<double>(bytes[i]) * 10.0 / baud});
    });
    starved.assign(moves.size(), false);
    double moveSum = 0, wireSum = 0;
    for (size_t k = 0; k < moves.size(); ++k) {
        moveSum += moves[k].seconds;
        wireSum += moves[k].wire;
        // From the 16th move on, the oldest one leaves the sums, so they span exactly 15 moves.
        if (k >= kQueuedMoves) {
            moveSum -= moves[k - kQueuedMoves].seconds;
            wireSum -= moves[k - kQueuedMoves].wire;
        }
        // The first full window is at k = 14 and marks moves 0 to 14. One short window is enough
        // to mark a move, and a program with fewer than 15 timed moves gets no marks.
        if (k + 1 >= kQueuedMoves && moveSum < wireSum)
            std::fill(starved.begin() + static_cast<std::ptrdiff_t>(k + 1 - kQueuedMoves),
                      starved.begin() + static_cast<std::ptrdiff_t>(k + 1), true);
    }
    return moves;
}

}  // namespace

std::vector<std::pair<size_t, size_t>> StarvedRuns(std::string_view text, const ProgramTime& time, int baud)
{
    std::vector<bool> starved;
    const std::vector<TimedMove> moves = StarvedMoves(text, time, baud, starved);
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t k = 0; k < moves.size(); ++k) {
        if (!starved[k])
            continue;
        if (!runs.empty() && k > 0 && starved[k - 1])
            runs.back().second = moves[k].line + 1;
        else
            runs.emplace_back(moves[k].line, moves[k].line + 1);
    }
    return runs;
}

std::vector<LinkStretch> FindLinkStretches(std::string_view text, const ProgramTime& time, int baud)
{
    std::vector<LinkStretch> stretches;
    // The check for no layers also protects the front() call below.
    if (baud <= 0 || time.layers.empty())
        return stretches;
    std::vector<bool> starved;
    const std::vector<TimedMove> moves = StarvedMoves(text, time, baud, starved);

    // Per layer: the starved moves and their seconds both ways.
    struct Tally {
        size_t moves = 0, firstLine = 0, endLine = 0;
        double seconds = 0, wire = 0;
    };
    std::vector<Tally> perLayer(time.layers.size());
    size_t layer = 0;
    for (size_t k = 0; k < moves.size(); ++k) {
        const size_t line = moves[k].line;
        if (line < time.layers.front().firstLine)
            continue;  // before the first layer
        // Moves come in line order, so the layer index only goes forward; the loop steps over
        // layers without moves.
        while (layer + 1 < time.layers.size() && line >= time.layers[layer + 1].firstLine)
            ++layer;
        if (!starved[k])
            continue;
        Tally& t = perLayer[layer];
        if (t.moves == 0)
            t.firstLine = line;
        t.endLine = line + 1;
        ++t.moves;
        t.seconds += moves[k].seconds;
        t.wire += moves[k].wire;
    }

    // Neighbouring layers that starve make one stretch.
    for (size_t i = 0; i < perLayer.size(); ++i) {
        const Tally& t = perLayer[i];
        // Overlapping windows can mark moves that together are not faster than the link, so the
        // layer's totals are compared again. What passes has time above zero both ways, which
        // keeps the divisions below valid.
        if (t.moves < kQueuedMoves || t.seconds >= t.wire)
            continue;
        const bool joins = !stretches.empty() && stretches.back().lastLayer + 1 == i;
        if (!joins) {
            LinkStretch s;
            s.firstLayer = i;
            s.firstLine = t.firstLine;
            stretches.push_back(s);
        }
        LinkStretch& s = stretches.back();
        s.lastLayer = i;
        s.endLine = t.endLine;
        // Running sums, turned into rates below.
        s.moves += t.moves;
        s.movesPerSecond += t.seconds;
        s.linesPerSecond += t.wire;
    }
    for (LinkStretch& s : stretches) {
        // 30 moves lasting 0.5 s with 1 s on the wire become 60 moves and 30 lines a second.
        s.movesPerSecond = static_cast<double>(s.moves) / s.movesPerSecond;
        s.linesPerSecond = static_cast<double>(s.moves) / s.linesPerSecond;
    }
    return stretches;
}

std::string LinkStretchText(const LinkStretch& s)
{
    char text[160];
    if (s.firstLayer == s.lastLayer)
        std::snprintf(text, sizeof text, "Layer %zu: %.0f moves a second, the link carries %.0f", s.firstLayer + 1,
                      s.movesPerSecond, s.linesPerSecond);
    else
        std::snprintf(text, sizeof text, "Layers %zu\xE2\x80\x93%zu: %.0f moves a second, the link carries %.0f",
                      s.firstLayer + 1, s.lastLayer + 1, s.movesPerSecond, s.linesPerSecond);
    return text;
}
