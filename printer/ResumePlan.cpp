/*
 * Picks the layer at which an interrupted print goes on and writes the G-code that brings the
 * printer back to it. ChooseResume checks the journal against the program and hands out a
 * LayerStart, which ResumePrologue turns into lines. Those lines depend on their order, as each
 * move relies on the modes and positions set before it.
 */
#include "printer/ResumePlan.h"

#include <cstdio>

namespace {

// Positions exactly enough for a G92, without trailing zeros.
std::string Number(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.5f", value);
    std::string s = buffer;
    // The '.' that "%.5f" prints stops the search, so zeros of the whole part stay: "200.00000"
    // becomes "200." and then "200", "1.80000" becomes "1.8".
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    // A tiny negative such as -0.000001 prints as "-0.00000" and is cut down to "-0".
    if (s == "-0")
        s = "0";
    return s;
}

}  // namespace

std::vector<std::string> ResumePrologue(const LayerStart& layer, const PrologueSettings& s)
{
    std::vector<std::string> lines;
    const std::string zFeed = Number(s.zFeed);
    if (s.gcode3d || layer.extruderOn)
        lines.push_back("M103");  // the extruder stays still until the layer runs it
    lines.push_back("G90");
    lines.push_back(layer.relativeE ? "M83" : "M82");
    // Has to come before the first Z move: at z = 1.8 with the default lift, the printer is told
    // it stands at 1.8 and the next line raises it to 3.8.
    lines.push_back("G92 Z" + Number(layer.z) + " E" + Number(layer.relativeE ? 0.0 : layer.e));
    // Off the part before the heaters soak it and before any XY travel.
    lines.push_back("G1 Z" + Number(layer.z + s.liftMm) + " F" + zFeed);
    // Both heaters are started before either is waited for, so they warm up together; a
    // temperature of 0 sends nothing.
    if (layer.bed > 0)
        lines.push_back("M140 S" + Number(layer.bed));
    if (layer.hotend > 0)
        lines.push_back("M104 S" + Number(layer.hotend));
    if (layer.bed > 0)
        lines.push_back("M190 S" + Number(layer.bed));
    if (layer.hotend > 0)
        lines.push_back("M109 S" + Number(layer.hotend));
    lines.push_back("G28 X0 Y0");
    if (layer.xyKnown)
        lines.push_back("G1 X" + Number(layer.x) + " Y" + Number(layer.y) + " F" + Number(s.xyFeed));
    lines.push_back("G1 Z" + Number(layer.z) + " F" + zFeed);
    // Follows the last move, whose F would otherwise stay in force for the layer.
    if (layer.feed > 0)
        lines.push_back("G1 F" + Number(layer.feed));
    lines.push_back(layer.fan > 0 ? "M106 S" + std::to_string(layer.fan) : "M107");
    if (layer.extruderOn)
        lines.push_back("M101");
    // Comes last because the moves above are absolute and need G90.
    if (layer.relativeXYZ)
        lines.push_back("G91");
    return lines;
}

bool JournalMatches(const JournalContents& journal, std::string_view program)
{
    return journal.hasJob && journal.job.hash == ProgramHash(program);
}

ResumeChoice ChooseResume(const std::string& shownName, std::string_view program, const ProgramLayers& layers,
                          const JournalContents& journal, int fromLayer)
{
    ResumeChoice choice;
    choice.layerCount = static_cast<int>(layers.layers.size());
    if (!journal.hasJob || journal.finished) {
        choice.problem = ResumeChoice::Problem::NoUnfinishedPrint;
        choice.message = "No unfinished print of " + shownName + " to resume";
        return choice;
    }
    // The journal's line numbers only fit the text they were counted in.
    if (journal.job.hash != ProgramHash(program)) {
        choice.problem = ResumeChoice::Problem::Changed;
        choice.message = shownName + " has changed since the print that the journal records";
        return choice;
    }
    if (layers.layers.empty()) {
        choice.problem = ResumeChoice::Problem::NoLayers;
        choice.message = shownName + " has no layers to resume from";
        return choice;
    }
    int number = fromLayer;
    if (number < 0) {
        // An acknowledged line may still have sat in the firmware's queue when
        // it died: the whole layer that holds it is printed again.
        number = journal.lastAcked >= 0 ? LayerOfLine(layers, journal.lastAcked) : 0;
    } else if (number >= choice.layerCount) {
        // Only a number the caller asked for gets here: with 5 layers, 5 is refused and the
        // message offers 0 to 4.
        choice.problem = ResumeChoice::Problem::LayerOutOfRange;
        choice.message = "Layer " + std::to_string(number) + " is beyond " + shownName + ", which has " +
                         std::to_string(choice.layerCount) + (choice.layerCount == 1 ? " layer" : " layers") +
                         " (0 to " + std::to_string(choice.layerCount - 1) + ")";
        return choice;
    }
    choice.layer = layers.layers[static_cast<size_t>(number)];
    return choice;
}

std::string ResumeLabel(const LayerStart& layer)
{
    return "Resume from layer " + std::to_string(layer.number) + " (z = " + Number(layer.z) + " mm)";
}
