#include "printer/PrintTimeLeft.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// Seconds of the model taken as kept at its own pace before any is seen: the
// first lines answered run ahead of the motion by the firmware's queue, so the
// pace of the first seconds says little.
constexpr double kPriorSeconds = 30.0;

std::string Clock(double seconds)
{
    const long long total = std::llround(std::max(0.0, std::isfinite(seconds) ? seconds : 0.0));
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return text;
}

}  // namespace

PrintTimes EstimatePrintTimes(const std::vector<double>& lineEnd, size_t linesDone, double elapsedSeconds)
{
    PrintTimes times;
    times.elapsed = std::max(0.0, elapsedSeconds);
    if (lineEnd.empty())
        return times;
    times.known = true;
    const double total = lineEnd.back();
    const double done = linesDone == 0 ? 0.0 : lineEnd[std::min(linesDone, lineEnd.size()) - 1];
    const double pace = (times.elapsed + kPriorSeconds) / (done + kPriorSeconds);
    times.left = std::max(0.0, total - done) * pace;
    return times;
}

std::string PrintTimesText(const PrintTimes& times, double now)
{
    const std::time_t finish = static_cast<std::time_t>(now + times.left);
    std::tm local{};
    localtime_r(&finish, &local);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M", &local);
    return "elapsed " + Clock(times.elapsed) + ", left " + Clock(times.left) + ", done at " + clock;
}
