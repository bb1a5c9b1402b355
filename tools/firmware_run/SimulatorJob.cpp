/*
 * Makes a G-code job of a wanted length by slicing a model and keeping only the moves. MakeMoveJob
 * writes a settings file, runs the slicer through the shell, then filters the sliced file into
 * job.gcode behind a short fixed head.
 */
#include "SimulatorJob.h"

#include <cstdlib>
#include <fstream>

namespace {

// Fast moves and little filament: Sprinter then runs at its acceleration limit
// instead of its 45 mm/s extruder limit, and a 2,000-line job takes well under
// a minute on the simulator.
const char* const kFastSettings =
    "MinPrintSpeedXY=\"12000\" MaxPrintSpeedXY=\"12000\" MinPrintSpeedZ=\"120\" MaxPrintSpeedZ=\"120\" "
    "extrusionFactor=\"0.035\"";

std::string Quoted(const std::string& s)
{
    // Inside single quotes the shell takes everything but the quote itself literally, so it's
    // becomes 'it'\''s'.
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

}  // namespace

bool MakeMoveJob(const std::string& corvane, const std::string& model, long lines, const std::string& dir,
                 std::string& jobPath, std::string& error, const std::string& moreSettings)
{
    const std::string settings = dir + "/fast-moves.xml";
    const std::string sliced = dir + "/sliced.gcode";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // slicer reads it.
    std::ofstream(settings) << "<?xml version=\"1.0\" ?>\n<root>\n<ProcessController " << kFastSettings
                            << moreSettings << "/>\n</root>\n";
    const std::string command = "cd " + Quoted(dir) + " && " + Quoted(corvane) + " -t -s " + Quoted(settings) +
                                " -i " + Quoted(model) + " -o " + Quoted(sliced) + " > slice.out 2>&1";
    if (std::system(command.c_str()) != 0) {
        error = "slicing " + model + " failed";
        return false;
    }
    std::ifstream in(sliced);
    jobPath = dir + "/job.gcode";
    std::ofstream out(jobPath);
    long written = 0;
    for (const char* head : {"G21", "G90", "G92 E0"}) {
        out << head << '\n';
        // The head counts too: a job of 2,000 lines has 3 of head and 1,997 moves.
        ++written;
    }
    for (std::string line; written < lines && std::getline(in, line);) {
        if (line.compare(0, 3, "G1 ") != 0)
            continue;
        line = line.substr(0, line.find(';'));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
            line.pop_back();
        out << line << '\n';
        ++written;
    }
    if (written < lines) {
        error = model + " gives only " + std::to_string(written) + " lines of moves";
        return false;
    }
    // flush brings out write errors that buffering would still hide.
    return static_cast<bool>(out.flush());
}
