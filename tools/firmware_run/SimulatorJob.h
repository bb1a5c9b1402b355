#pragma once
// Print jobs for the firmware simulators, sliced by Corvane from a model.
#include <string>

// Slices model with the Corvane program into dir, then writes dir/job.gcode:
// "G21", "G90", "G92 E0" and the first moves of the slice without comments,
// `lines` lines in all, one command each. moreSettings are further settings
// attributes (' LayerThickness="0.1"'). False, with the reason, when the slice
// fails or has too few moves.
bool MakeMoveJob(const std::string& corvane, const std::string& model, long lines, const std::string& dir,
                 std::string& jobPath, std::string& error, const std::string& moreSettings = "");
