#pragma once

class Fl_Window;

// Asks, in a titled dialog centred over `over`, whether to quit while a print
// runs. "Keep printing" is the default (Enter, Escape and closing the dialog
// all keep printing); true only when "Quit" was pressed.
bool AskQuitDuringPrint(Fl_Window& over);

// The dialog's texts.
constexpr const char* kQuitDialogTitle = "Quit during a print?";
constexpr const char* kQuitDialogMessage =
    "A print is running. Quitting stops it and switches the heaters and the printer off.";
