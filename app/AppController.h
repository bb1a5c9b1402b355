#pragma once
#include <string>

#include "common/TextBuffer.h"
#include "process/ProcessController.h"

// The application's operations on settings, project and program. The window's
// controller builds on it and shows what it does; without a window it is all
// the head-less run needs.
class AppController {
public:
    AppController() = default;
    virtual ~AppController() = default;
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    ProcessController process;

    // The "Result" text: the GCode of the last conversion or file read. The
    // window puts its editor's buffer here; without one it is a plain string.
    PlainTextBuffer plainResult;
    TextBuffer* result = &plainResult;

    // The start, next-layer and end texts of the three GCode editors; without
    // a window they are the settings' own texts.
    virtual std::string StartText() const { return process.GCodeStartText; }
    virtual std::string LayerText() const { return process.GCodeLayerText; }
    virtual std::string EndText() const { return process.GCodeEndText; }

    // Loads the default settings file (SettingsBaseName + ".xml").
    void Init();
    // Reads an STL file into a new file entry of the first object (made, as
    // "Unnamed object", when the project has none). False, with the project
    // unchanged, when the file cannot be read.
    bool ReadStl(const std::string& filename);
    // Loads a project file and the STL files it names, from the project's folder.
    bool ReadRFO(const std::string& filename);
    // Reads a GCode file into the program and the "Result" text.
    bool ReadGCode(const std::string& filename);
    // Empties the "Result" text, converts the project and appends the program
    // text. False when the conversion was refused.
    bool ConvertToGCode();
};

// The part of a path after its last "/" or "\", or the whole path.
std::string FileNameOf(const std::string& path);
// The part before the last "/" or "\", or "" when there is none.
std::string FolderOf(const std::string& path);
