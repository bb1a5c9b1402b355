#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include "gcode/Command.h"

// How the command list is written as text.
struct GCodeTextOptions {
    bool UseIncrementalEcode = true;   // E words are running totals
    bool Use3DGcode = false;           // no retraction: the extruder is switched by M101/M103
    float antioozeDistance = 0.0f;     // mm of E pulled back around travels; 0 writes none
    float antioozeSpeed = 1000.0f;     // mm/min of those retractions
};

// Appends the start text, the lines of every command (the layer text after each
// layer change) and the end text, each text followed by a line break. Feed lines
// and layer changes get the position they are written at filled in, so the
// list afterwards holds what the text says.
void MakeText(std::vector<Command>& commands, std::string& out, std::string_view startText,
              std::string_view layerText, std::string_view endText,
              const GCodeTextOptions& options);

// The same text as MakeText, written while the command list still grows: the
// conversion writes each window of layers as soon as it is emitted. A command
// is written once the one after it is known, because how an extruder or fan
// switch is written depends on its neighbours.
class GCodeTextStream {
public:
    // Appends the start text to out, which must outlive the stream; the
    // layer text and the options are copied.
    GCodeTextStream(std::string& out, std::string_view startText, std::string_view layerText,
                    const GCodeTextOptions& options);
    ~GCodeTextStream();
    GCodeTextStream(const GCodeTextStream&) = delete;
    GCodeTextStream& operator=(const GCodeTextStream&) = delete;

    // Writes the commands not yet written but the last; those before must not
    // change any more, nor be removed. Long runs are written in pieces on up
    // to `threads` threads; the text is the same.
    void WriteReady(std::vector<Command>& commands, unsigned threads = 1);
    // Writes the rest of the list and the end text.
    void Finish(std::vector<Command>& commands, std::string_view endText);

private:
    struct Writer;
    std::unique_ptr<Writer> m_writer;
    size_t m_written = 0;
};
