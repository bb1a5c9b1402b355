#pragma once
#include <string>

// The text of a numbered, checksummed print line as it goes on the wire
// (without its line end), e.g. ' N12 G1 X10 Y20 F1500 *123'.

// Rewrites the number after the first `letter` (F or E) to value * multiplier;
// the number runs to the first space after the letter. A multiplier of exactly
// 1 leaves the text alone.
std::string ApplyMultiplier(const std::string& text, char letter, double multiplier);

// Cuts the text at the first ';', drops a line number ("N5") and checksum
// ("*99") the text carries of its own, the spaces around it, and every byte the
// firmware would choke on: below '*' or above 'z', except the space.
std::string CleanLineText(const std::string& text);

// Exclusive-or of every byte before the first '*'.
int LineChecksum(const std::string& wireLine);

std::string MakeNumberedLine(const std::string& text, int lineNumber, double speedMultiplier,
                             double extrusionMultiplier);
