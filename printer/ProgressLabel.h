#pragma once
#include <string>

// The progress bar's estimate of the time left: ' 1h20m', '12m', ' 3m25s',
// ' 0m40s', or "Progress" when nothing is left to estimate.
std::string ProgressLabel(double remainingSeconds);

// Seconds left at the rate seen so far; one line a second during the first second.
double RemainingSeconds(double elapsedSeconds, int linesSent, int linesTotal);
