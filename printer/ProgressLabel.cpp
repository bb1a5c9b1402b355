/*
 * Estimates the time a print still needs from the line rate so far and turns it into the short
 * text beside the progress bar.
 */
#include "printer/ProgressLabel.h"

#include <cmath>
#include <cstdio>

std::string ProgressLabel(double remainingSeconds)
{
    const long whole = static_cast<long>(remainingSeconds);
    const long hours = whole / 3600;
    const long seconds = static_cast<long>(std::fmod(remainingSeconds, 60.0));
    // For 3725 s the seconds are 5 and the minutes (125 - 5) / 60 = 2, giving " 1h2m".
    const long minutes = (static_cast<long>(std::fmod(remainingSeconds, 3600.0)) - seconds) / 60;
    char text[64];
    if (hours > 0)
        std::snprintf(text, sizeof text, "%2ldh%ldm", hours, minutes);
    else if (minutes > 5)
        std::snprintf(text, sizeof text, "%2ldm", minutes);
    else if (seconds > 0)
        std::snprintf(text, sizeof text, "%2ldm%lds", minutes, seconds);
    else
        return "Progress";
    return text;
}

double RemainingSeconds(double elapsedSeconds, int linesSent, int linesTotal)
{
    // No line sent after the first second gives rate 0, and the result 0 then reads "Progress".
    const double rate = elapsedSeconds <= 1.0 ? 1.0 : linesSent / elapsedSeconds;
    if (rate <= 0.0)
        return 0.0;
    return (linesTotal - linesSent) / rate;
}
