#pragma once
#include <cstddef>
#include <string>
#include <vector>

// How long a print still takes, from a model of the printer's time for each
// of its lines (the seconds from the start at which each line's work is done).
// The model's time of the lines not yet done is scaled by how the print has
// kept pace with the model so far: a printer that runs 10 % slower than the
// model, or a speed multiplier, shows in the pace after the first minutes.
// Lines are counted as the print queue counts them.
struct PrintTimes {
    bool known = false;  // a model was given and the print has begun
    double elapsed = 0;  // seconds since the print began
    double left = 0;     // seconds still to go
};

PrintTimes EstimatePrintTimes(const std::vector<double>& lineEnd, size_t linesDone, double elapsedSeconds);

// "elapsed H:MM:SS, left H:MM:SS, done at HH:MM" with the finish as a local
// clock time from `now` (seconds since the epoch).
std::string PrintTimesText(const PrintTimes& times, double now);
