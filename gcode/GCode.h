#pragma once
#include <string>
#include <vector>

#include "gcode/Command.h"
#include "geometry/Vector3f.h"

class TextBuffer;

// The program as a list of commands, for the 3D view and the length estimate.
// The same program as text lives in the window's "Result" buffer.
class GCode {
public:
    std::vector<Command> commands;
    // Bounds of the moves of the last file read; a conversion leaves them alone.
    Vector3f Min{1e8f, 1e8f, 1e8f};
    Vector3f Max{-1e8f, -1e8f, -1e8f};
    Vector3f Center{0.0f, 0.0f, 0.0f};

    // Replaces the commands by the moves of the file and the text of `result`
    // by the file's lines, each ended by a line break. A file that cannot be
    // opened leaves both as they were and returns false.
    bool Read(TextBuffer& result, const std::string& filename);
    // The same without a window: only the commands and the bounds.
    bool Read(const std::string& filename);

    // Length in mm of the path drawn for the range [drawStart, drawEnd) of the
    // command list, given as fractions 0..1 (the view's GCodeDrawStart/End).
    double PathLength(float drawStart, float drawEnd) const;
    // "Length: " metres " - " hours " Hour." at 200 m of path an hour.
    std::string LengthText(float drawStart, float drawEnd) const;

private:
    bool ReadFile(TextBuffer* result, const std::string& filename);
};
