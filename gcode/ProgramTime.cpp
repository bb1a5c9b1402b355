#include "gcode/ProgramTime.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/ParallelFor.h"

namespace {

constexpr double kRoomTemperature = 22.0;
constexpr double kPi = 3.14159265358979323846;

// The words of one line: the letter's value where `given` has its bit.
struct Words {
    double value[26];
    uint32_t given = 0;

    bool Has(char letter) const { return (given >> (letter - 'A')) & 1u; }
    double Get(char letter) const { return value[letter - 'A']; }
};

// A decimal number as the firmware's strtod reads it ("-12.5", "+3", ".25",
// "1e-05"); false when no digit follows. Long programs are read fast this way: the
// estimate runs after every conversion.
bool ReadNumber(const char*& p, const char* end, double& out)
{
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    double whole = 0;
    bool digits = false;
    while (p < end && static_cast<unsigned>(*p - '0') < 10u) {
        whole = whole * 10 + (*p++ - '0');
        digits = true;
    }
    if (p < end && *p == '.') {
        ++p;
        double fraction = 0, scale = 1;
        while (p < end && static_cast<unsigned>(*p - '0') < 10u) {
            fraction = fraction * 10 + (*p++ - '0');
            scale *= 10;
            digits = true;
        }
        whole += fraction / scale;
    }
    if (digits && p + 1 < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (*q == '-' || *q == '+')
            negativeExponent = *q++ == '-';
        if (q < end && static_cast<unsigned>(*q - '0') < 10u) {
            int exponent = 0;
            while (q < end && static_cast<unsigned>(*q - '0') < 10u) {
                exponent = std::min(exponent * 10 + (*q++ - '0'), 400);
            }
            whole *= std::pow(10.0, negativeExponent ? -exponent : exponent);
            p = q;
        }
    }
    out = negative ? -whole : whole;
    return digits && std::isfinite(out);
}

Words ParseWords(std::string_view line)
{
    Words words;
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end) {
        char c = *p++;
        if (c == ';')
            break;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            continue;
        while (p < end && *p == ' ')
            ++p;
        double v = 0;
        if (!ReadNumber(p, end, v))
            continue;
        // The first word of a letter counts, as the firmware reads it.
        const uint32_t bit = 1u << (c - 'A');
        if (!(words.given & bit)) {
            words.value[c - 'A'] = v;
            words.given |= bit;
        }
    }
    return words;
}

// A heater that heats at a steady rate toward its target and is waited for.
struct Heater {
    double rate;
    double temperature = kRoomTemperature;
    double target = kRoomTemperature;
    double since = 0;  // program time of `temperature`

    double At(double now) const
    {
        if (target <= temperature || rate <= 0)
            return target <= temperature ? std::max(target, kRoomTemperature) : temperature;
        return std::min(target, temperature + rate * std::max(0.0, now - since));
    }
    void Set(double now, double newTarget)
    {
        temperature = At(now);
        since = now;
        target = newTarget;
    }
    // Seconds from `now` until the target is reached; cooling is not waited for.
    double Wait(double now) const
    {
        const double t = At(now);
        if (rate <= 0 || target <= t)
            return 0;
        return (target - t) / rate;
    }
};

// What one run of the estimator over lines [first, first + count) found.
struct PartTime {
    std::vector<double> lineEnd;  // from the start of the run, per line of the run
    double seconds = 0;
    double heatingSeconds = 0;
    double filament = 0;  // fed by the lines counted
    std::vector<std::pair<size_t, double>> heights;  // (line, z) of every move that gives Z
};

class Estimator {
public:
    // Times lines [first, first + count); filament and heights are taken from
    // the lines [countFrom, countEnd) only.
    Estimator(const MotionLimits& limits, size_t first, size_t count, size_t countFrom, size_t countEnd)
        : m_planner(limits), m_hotend{limits.hotendHeatingRate}, m_bed{limits.bedHeatingRate}, m_first(first),
          m_countFrom(countFrom), m_countEnd(countEnd)
    {
        m_time.lineEnd.assign(count, 0.0);
    }
    // Where the axes stand and the feed rate before the first line.
    void StartAt(const double position[4], double feed)
    {
        std::copy(position, position + 4, m_position);
        m_feed = feed;
    }

    void Line(size_t index, std::string_view text)
    {
        const Words w = ParseWords(text);
        if (w.given == 0)
            return;
        if (w.Has('G'))
            GCommand(index, static_cast<int>(w.Get('G')), w);
        else if (w.Has('M'))
            MCommand(index, static_cast<int>(w.Get('M')), w);
    }

    PartTime Finish()
    {
        Sync();
        double last = 0;
        for (double& t : m_time.lineEnd) {
            last = std::max(last, t);
            t = last;
        }
        m_time.seconds = m_now;
        m_time.filament = m_filament;
        return std::move(m_time);
    }

private:
    void GCommand(size_t index, int code, const Words& w)
    {
        switch (code) {
        case 0:
        case 1: Move(index, w); break;
        case 4: {
            double ms = w.Has('P') ? w.Get('P') : 0;
            if (w.Has('S'))
                ms = w.Get('S') * 1000;
            Wait(index, std::max(0.0, ms) / 1000.0, false);
            break;
        }
        case 28: {
            // Homing: the distance home is unknown, so it takes no time here.
            Sync();
            const bool all = !w.Has('X') && !w.Has('Y') && !w.Has('Z');
            for (int i = 0; i < 3; ++i)
                if (all || w.Has("XYZ"[i]))
                    m_position[i] = 0;
            m_planner.ResetSpeed();
            break;
        }
        case 90: m_relative = false; break;
        case 91: m_relative = true; break;
        case 92: {
            const bool none = !w.Has('X') && !w.Has('Y') && !w.Has('Z') && !w.Has('E');
            for (int i = 0; i < 4; ++i)
                if (none || w.Has("XYZE"[i]))
                    m_position[i] = none ? 0 : w.Get("XYZE"[i]);
            m_planner.ResetSpeed();
            break;
        }
        default: break;
        }
    }

    void MCommand(size_t index, int code, const Words& w)
    {
        switch (code) {
        case 82: m_relativeE = false; break;
        case 83: m_relativeE = true; break;
        case 104:
            if (w.Has('S'))
                m_hotend.Set(m_now, w.Get('S'));
            break;
        case 140:
            if (w.Has('S'))
                m_bed.Set(m_now, w.Get('S'));
            break;
        case 109:
            Sync();
            if (w.Has('S'))
                m_hotend.Set(m_now, w.Get('S'));
            Wait(index, m_hotend.Wait(m_now), true);
            break;
        case 190:
            Sync();
            if (w.Has('S'))
                m_bed.Set(m_now, w.Get('S'));
            Wait(index, m_bed.Wait(m_now), true);
            break;
        case 400: Sync(); break;
        default: break;
        }
    }

    void Move(size_t index, const Words& w)
    {
        if (w.Has('F')) {
            // The firmware keeps the feed rate as a whole number of mm/min.
            const double f = std::trunc(w.Get('F'));
            if (f > 0)
                m_feed = f;
        }
        PlannedMove move;
        for (int i = 0; i < 4; ++i) {
            const char letter = "XYZE"[i];
            double target = m_position[i];
            if (w.Has(letter))
                target = w.Get(letter) + ((m_relative || (i == 3 && m_relativeE)) ? m_position[i] : 0);
            move.delta[i] = target - m_position[i];
            m_position[i] = target;
        }
        move.feedRate = m_feed / 60.0;
        if (index >= m_countFrom && index < m_countEnd) {
            m_filament += move.delta[3];
            if (w.Has('Z'))
                m_time.heights.emplace_back(index, m_position[2]);
        }
        if (m_planner.Add(move))
            m_pendingLines.push_back(index);
    }

    // The moves so far run to their end.
    void Sync()
    {
        const std::vector<double>& times = m_planner.Flush();
        for (size_t i = 0; i < times.size() && i < m_pendingLines.size(); ++i) {
            m_now += times[i];
            m_time.lineEnd[m_pendingLines[i] - m_first] = m_now;
        }
        m_pendingLines.clear();
    }

    void Wait(size_t index, double seconds, bool heating)
    {
        Sync();
        m_now += seconds;
        if (heating)
            m_time.heatingSeconds += seconds;
        m_time.lineEnd[index - m_first] = m_now;
    }

    MotionPlanner m_planner;
    Heater m_hotend;
    Heater m_bed;
    PartTime m_time;
    size_t m_first, m_countFrom, m_countEnd;
    std::vector<size_t> m_pendingLines;
    double m_position[4] = {0, 0, 0, 0};
    double m_feed = 1500;  // the firmware's feed rate before the first F
    double m_now = 0;
    double m_filament = 0;
    bool m_relative = false;
    bool m_relativeE = false;
};

}  // namespace

double ProgramTime::SecondsUntil(size_t linesDone) const
{
    if (linesDone == 0 || lineEnd.empty())
        return 0;
    return lineEnd[std::min(linesDone, lineEnd.size()) - 1];
}

double ProgramTime::SecondsAfter(size_t linesDone) const
{
    return std::max(0.0, seconds - SecondsUntil(linesDone));
}

namespace {

// Lines one thread takes at least; below twice this the estimate runs on one.
constexpr size_t kLinesPerPart = 5000;
// Lines a part runs before and after its own, so that the planner's speeds
// at its ends are those of the whole program: the firmware looks only a
// queue's worth of moves ahead, and its slow start fades within a queue.
constexpr size_t kOverlapLines = 200;

std::vector<size_t> LineStarts(std::string_view text)
{
    std::vector<size_t> starts;
    starts.reserve(text.size() / 24 + 1);
    size_t start = 0;
    while (start < text.size()) {
        starts.push_back(start);
        const void* newline = std::memchr(text.data() + start, '\n', text.size() - start);
        if (newline == nullptr)
            break;
        start = static_cast<size_t>(static_cast<const char*>(newline) - text.data()) + 1;
    }
    return starts;
}

std::string_view LineAt(std::string_view text, const std::vector<size_t>& starts, size_t i)
{
    const size_t begin = starts[i];
    size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : text.size();
    if (i + 1 == starts.size() && end > begin && text[end - 1] == '\n')
        --end;
    return text.substr(begin, end - begin);
}

// Where the axes stand and the feed rate before line `line`, read backwards
// from the last lines that set them. Only for absolute programs.
void StateBefore(std::string_view text, const std::vector<size_t>& starts, size_t line, double position[4],
                 double& feed)
{
    bool found[5] = {false, false, false, false, false};
    int missing = 5;
    std::fill(position, position + 4, 0.0);
    feed = 1500;
    for (size_t i = line; i-- > 0 && missing > 0;) {
        const Words w = ParseWords(LineAt(text, starts, i));
        if (!w.Has('G'))
            continue;
        const int g = static_cast<int>(w.Get('G'));
        if (g == 0 || g == 1 || g == 92) {
            for (int a = 0; a < 4; ++a) {
                const char letter = "XYZE"[a];
                const bool none = g == 92 && !w.Has('X') && !w.Has('Y') && !w.Has('Z') && !w.Has('E');
                if (!found[a] && (w.Has(letter) || none)) {
                    position[a] = w.Has(letter) ? w.Get(letter) : 0;
                    found[a] = true;
                    --missing;
                }
            }
            if (g != 92 && !found[4] && w.Has('F') && std::trunc(w.Get('F')) > 0) {
                feed = std::trunc(w.Get('F'));
                found[4] = true;
                --missing;
            }
        } else if (g == 28) {
            const bool all = !w.Has('X') && !w.Has('Y') && !w.Has('Z');
            for (int a = 0; a < 3; ++a)
                if (!found[a] && (all || w.Has("XYZ"[a]))) {
                    found[a] = true;
                    --missing;
                }
        }
    }
}

bool Contains(std::string_view text, size_t from, std::string_view word)
{
    return from < text.size() && text.find(word, from) != std::string_view::npos;
}

// Layers from the heights the moves went to, in order: a layer starts
// wherever a move goes higher than any before.
void AddLayers(const std::vector<std::pair<size_t, double>>& heights, ProgramTime& time)
{
    double top = -1e300;
    for (const auto& [line, z] : heights) {
        if (!(z > top + 1e-6))
            continue;
        top = z;
        if (!time.layers.empty())
            time.layers.back().endLine = line;
        LayerTime layer;
        layer.z = z;
        layer.firstLine = line;
        time.layers.push_back(layer);
    }
    if (!time.layers.empty())
        time.layers.back().endLine = time.lineEnd.size();
    for (LayerTime& layer : time.layers)
        layer.seconds = time.SecondsUntil(layer.endLine) - time.SecondsUntil(layer.firstLine);
}

PartTime RunPart(std::string_view text, const std::vector<size_t>& starts, const MotionLimits& limits, size_t first,
                 size_t end, size_t countFrom, size_t countEnd)
{
    Estimator estimator(limits, first, end - first, countFrom, countEnd);
    if (first > 0) {
        double position[4], feed;
        StateBefore(text, starts, first, position, feed);
        estimator.StartAt(position, feed);
    }
    for (size_t i = first; i < end; ++i)
        estimator.Line(i, LineAt(text, starts, i));
    return estimator.Finish();
}

}  // namespace

ProgramTime EstimateProgramTime(std::string_view text, const MotionLimits& limits, unsigned threads)
{
    const std::vector<size_t> starts = LineStarts(text);
    const size_t lines = starts.size();
    size_t parts = threads > 1 ? ChunkCount(lines, threads, kLinesPerPart) : 1;
    // A part starts from the positions the lines before it set, and cannot
    // know how hot the heaters got meanwhile: relative moves and heating
    // waits after the first part keep the estimate on one thread.
    if (parts > 1) {
        const size_t secondPart = ChunkEnd(lines, parts, 0);
        const size_t from = starts[secondPart > kOverlapLines ? secondPart - kOverlapLines : 0];
        if (Contains(text, 0, "G91") || Contains(text, 0, "M83") || Contains(text, from, "M109") ||
            Contains(text, from, "M190"))
            parts = 1;
    }
    std::vector<PartTime> results(parts);
    auto run = [&](size_t k) {
        const size_t begin = k == 0 ? 0 : ChunkEnd(lines, parts, k - 1);
        const size_t end = ChunkEnd(lines, parts, k);
        const size_t first = begin > kOverlapLines ? begin - kOverlapLines : 0;
        const size_t last = k + 1 == parts ? lines : std::min(lines, end + kOverlapLines);
        results[k] = RunPart(text, starts, limits, k == 0 ? 0 : first, last, begin, end);
    };
    if (parts == 1)
        run(0);
    else
        ParallelFor(parts, static_cast<unsigned>(parts), run);

    ProgramTime time;
    time.lineEnd.resize(lines);
    double base = 0;
    std::vector<std::pair<size_t, double>> heights;
    for (size_t k = 0; k < parts; ++k) {
        const size_t begin = k == 0 ? 0 : ChunkEnd(lines, parts, k - 1);
        const size_t end = ChunkEnd(lines, parts, k);
        const size_t first = k == 0 ? 0 : (begin > kOverlapLines ? begin - kOverlapLines : 0);
        const PartTime& part = results[k];
        // The part's own lines, from where its run-up ended.
        const double offset = begin > first ? part.lineEnd[begin - 1 - first] : 0.0;
        for (size_t i = begin; i < end; ++i)
            time.lineEnd[i] = base + std::max(0.0, part.lineEnd[i - first] - offset);
        if (end > begin)
            base = time.lineEnd[end - 1];
        time.heatingSeconds += part.heatingSeconds;
        time.filament += part.filament;
        heights.insert(heights.end(), part.heights.begin(), part.heights.end());
    }
    time.seconds = base;
    time.filament = std::max(0.0, time.filament);
    AddLayers(heights, time);
    return time;
}

ProgramTime EstimateProgramTime(std::string_view text, const MotionLimits& limits)
{
    return EstimateProgramTime(text, limits, HardwareThreads());
}

double FilamentGrams(double filamentMm, double diameter, double density)
{
    const double radius = diameter / 2;
    return kPi * radius * radius * filamentMm / 1000.0 * density;
}

std::string DurationText(double seconds)
{
    const long long total = std::llround(std::max(0.0, std::isfinite(seconds) ? seconds : 0.0));
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return text;
}

std::string EstimateLine(const ProgramTime& time, double diameter, double density)
{
    char text[160];
    std::snprintf(text, sizeof text, "Estimated print time: %s, filament %.0f mm (%.1f g)",
                  DurationText(time.seconds).c_str(), time.filament,
                  FilamentGrams(time.filament, diameter, density));
    return text;
}

std::string SummaryText(const ProgramTime& time, double diameter, double density)
{
    char text[160];
    std::snprintf(text, sizeof text, "Time %s, filament %.0f mm, %.1f g", DurationText(time.seconds).c_str(),
                  time.filament, FilamentGrams(time.filament, diameter, density));
    return text;
}

double LayerSecondsAt(const std::vector<LayerTime>& layers, double z)
{
    for (const LayerTime& layer : layers)
        if (std::fabs(layer.z - z) <= 1e-3)
            return layer.seconds;
    return -1;
}

std::vector<std::string> LayerTimeRows(const ProgramTime& time, double minLayerTime)
{
    std::vector<std::string> rows;
    rows.reserve(time.layers.size());
    char text[160];
    for (size_t i = 0; i < time.layers.size(); ++i) {
        const LayerTime& layer = time.layers[i];
        int n = std::snprintf(text, sizeof text, "%zu\t%g mm\t%s", i, layer.z, DurationText(layer.seconds).c_str());
        if (minLayerTime > 0 && layer.seconds < minLayerTime && n > 0 && static_cast<size_t>(n) < sizeof text)
            std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "\tfaster than %g s", minLayerTime);
        rows.emplace_back(text);
    }
    return rows;
}
