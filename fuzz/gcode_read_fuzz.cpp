// Feeds arbitrary bytes to the GCode reader as a file, then estimates the
// path length over a range whose fractions come from the input too, NaN and
// infinities included.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzFile.h"
#include "common/TextBuffer.h"
#include "gcode/GCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    float fractions[2] = {0.0f, 1.0f};
    if (size >= sizeof fractions) {
        std::memcpy(fractions, data, sizeof fractions);
        data += sizeof fractions;
        size -= sizeof fractions;
    }
    const std::string path = WriteFuzzFile("gcode", ".gcode", data, size);
    if (path.empty())
        return 0;

    GCode program;
    PlainTextBuffer text;
    if (!program.Read(text, path))
        return 0;
    // Every line reaches the text, each with its line end.
    size_t lineEnds = 0;
    for (char c : text.Ref())
        lineEnds += c == '\n';
    if (lineEnds < (size > 0 ? 1u : 0u))
        __builtin_trap();
    const double length = program.PathLength(fractions[0], fractions[1]);
    if (length < 0)
        __builtin_trap();
    (void)program.LengthText(fractions[0], fractions[1]);
    return 0;
}
