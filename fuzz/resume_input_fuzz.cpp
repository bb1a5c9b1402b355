// Feeds arbitrary bytes to what a resume reads from the disk: the first part
// as a journal, the rest as the GCode program. Whatever they hold, the layers
// found lie within the program and rise, the choice is a layer of the program
// or a refusal, and the prologue is made of whole lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "printer/GCodeLayers.h"
#include "printer/PrintJournal.h"
#include "printer/ResumePlan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    // A form feed splits journal and program; without one it is all program.
    const size_t split = all.find('\f');
    const std::string journalText(split == std::string_view::npos ? std::string_view() : all.substr(0, split));
    const std::string_view program = split == std::string_view::npos ? all : all.substr(split + 1);

    JournalContents journal = ParseJournal(journalText);
    const ProgramLayers layers = IndexLayers(program);
    for (size_t i = 0; i < layers.layers.size(); ++i) {
        const LayerStart& l = layers.layers[i];
        if (l.number != static_cast<int>(i) || l.line < 0 || l.line >= layers.lines)
            std::abort();
        if (i > 0 && (l.line < layers.layers[i - 1].line || !(l.z > layers.layers[i - 1].z)))
            std::abort();
    }
    // The program as the journal's own, so the choice gets past the hash check.
    journal.hasJob = true;
    journal.job.hash = ProgramHash(program);
    const int fromLayer = size > 0 ? static_cast<int>(data[0]) - 128 : -1;
    const ResumeChoice choice = ChooseResume("fuzz.gcode", program, layers, journal, fromLayer);
    if (!choice.Ok())
        return 0;
    if (choice.layer.number < 0 || choice.layer.number >= static_cast<int>(layers.layers.size()))
        std::abort();
    for (const std::string& line : ResumePrologue(choice.layer, PrologueSettings{}))
        if (line.empty() || line.find_first_of("\r\n") != std::string::npos)
            std::abort();
    return 0;
}
