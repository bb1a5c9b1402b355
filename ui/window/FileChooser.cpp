/*
 * Runs FLTK's file chooser as a blocking call and builds filename patterns that ignore case.
 */
#include "ui/window/FileChooser.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>

#include <cctype>

std::string FltkFileChooser::Choose(const std::string& folder, const std::string& pattern,
                                    const std::string& title, Mode mode)
{
    Fl_File_Chooser chooser(folder.c_str(), pattern.c_str(),
                            mode == Mode::Create ? Fl_File_Chooser::CREATE : Fl_File_Chooser::SINGLE,
                            title.c_str());
    chooser.show();
    // Events are handled here until the dialog hides, so other callbacks can run before Choose
    // returns.
    while (chooser.shown())
        Fl::wait();
    const char* chosen = chooser.value(1);
    return chosen ? std::string(chosen) : std::string();
}

std::string AnyCasePattern(const std::string& extension)
{
    std::string pattern = "*.";
    for (char c : extension) {
        // The cast keeps negative char values out of tolower, where they are undefined.
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Characters without case stay single: "3mf" gives "*.3[mM][fF]".
        if (lower == upper) {
            pattern += c;
        } else {
            pattern += '[';
            pattern += lower;
            pattern += upper;
            pattern += ']';
        }
    }
    return pattern;
}
