/*
 * Turns firmware replies into temperature samples, and line counts into a status text. A parsed
 * report holds NaN for what the reply lacks, and the history fills missing targets from the last
 * ones set. For progress, Start resets the counts, Update and SetModelLeft each store a figure
 * with its time, and Text extrapolates from those until Finish freezes the clock.
 */
#include "app/PrintMonitor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <limits>

#include "printer/ProgressLabel.h"

namespace {

constexpr float kUnknown = std::numeric_limits<float>::quiet_NaN();

// The number after `key` ("T:" or "B:") at a word start, and the target after
// a '/' when there is one.
bool ReadValue(const std::string& text, const char* key, float& value, float& target)
{
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        if (at > 0 && text[at - 1] != ' ')
            continue;  // "ET:" and the like
        // The offset of 2 relies on keys being two characters long.
        const char* start = text.c_str() + at + 2;
        char* end = nullptr;
        const double v = std::strtod(start, &end);
        // strtod also accepts "nan" and "inf"; such a match is skipped and the search goes on.
        if (end == start || !std::isfinite(v))
            continue;
        value = static_cast<float>(v);
        if (*end == '/') {
            char* targetEnd = nullptr;
            const double t = std::strtod(end + 1, &targetEnd);
            if (targetEnd != end + 1 && std::isfinite(t))
                target = static_cast<float>(t);
        }
        return true;
    }
    return false;
}

}  // namespace

bool ParseTemperatureReport(const std::string& text, TemperatureReport& report)
{
    // Cleared first, so a failed parse leaves no old readings behind.
    report = {kUnknown, kUnknown, kUnknown, kUnknown};
    if (!ReadValue(text, "T:", report.extruder, report.extruderTarget))
        return false;
    ReadValue(text, "B:", report.bed, report.bedTarget);
    return true;
}

TemperatureHistory::TemperatureHistory() : m_extruderTarget(kUnknown), m_bedTarget(kUnknown) {}

void TemperatureHistory::Add(double time, const TemperatureReport& r)
{
    // A reported target counts for this sample only; the stored one stays as the controls set it.
    const float extruderTarget = std::isnan(r.extruderTarget) ? m_extruderTarget : r.extruderTarget;
    const float bedTarget = std::isnan(r.bedTarget) ? m_bedTarget : r.bedTarget;
    m_samples.push_back({time, r.extruder, extruderTarget, r.bed, bedTarget});
    // Relies on times that never decrease. At time 700 a sample from 100 stays and one from 99
    // goes.
    while (!m_samples.empty() && m_samples.front().time < time - kSpanSeconds)
        m_samples.pop_front();
}

std::string ClockText(double seconds)
{
    // Fractions are cut and negative or NaN input gives 0: 3725.9 becomes "1:02:05".
    const long s = seconds > 0 ? static_cast<long>(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
    return text;
}

void PrintProgress::Start(double time, int totalLines)
{
    m_running = true;
    m_started = true;
    m_start = m_last = time;
    m_total = totalLines;
    m_done = 0;
    // Drops the previous print's estimate, so Text uses the line rate until SetModelLeft is called
    // again.
    m_modelKnown = false;
}

void PrintProgress::SetModelLeft(double time, double left)
{
    m_modelKnown = true;
    m_modelAt = time;
    m_modelLeft = left;
}

void PrintProgress::Update(double time, int doneLines)
{
    m_done = doneLines;
    m_last = time;
}

void PrintProgress::Finish(double time, bool complete)
{
    m_running = false;
    m_last = time;
    if (complete)
        m_done = m_total;
}

std::string PrintProgress::Text(double time) const
{
    if (!m_started)
        return "No print";
    const double end = m_running ? time : m_last;
    const double elapsed = end - m_start;
    // Cut, not rounded: 1999 of 2000 lines shows 99 %, so 100 appears only when all are done.
    const int percent = m_total > 0 ? static_cast<int>(100.0 * m_done / m_total) : 0;
    std::string text = "Line " + std::to_string(m_done) + " of " + std::to_string(m_total) + " (" +
                       std::to_string(percent) + " %), elapsed " + ClockText(elapsed) + ", left ";
    if (!m_running)
        return text + (m_done >= m_total ? "0:00:00" : "--:--");
    if (m_modelKnown) {
        // 100 s left, set at time 50, reads 70 at time 80; an overrun print stays at 0.
        const double left = std::max(0.0, m_modelLeft - (time - m_modelAt));
        // The finish needs the wall clock, as `time` may count from any origin.
        const std::time_t finish = std::time(nullptr) + static_cast<std::time_t>(left);
        std::tm local{};
        localtime_r(&finish, &local);
        char clock[16];
        std::strftime(clock, sizeof clock, "%H:%M", &local);
        return text + ClockText(left) + ", done at " + clock;
    }
    // From the line rate so far, measured at the last update.
    text += m_done > 0 ? ClockText(RemainingSeconds(m_last - m_start, m_done, m_total) - (time - m_last)) : "--:--";
    return text;
}
