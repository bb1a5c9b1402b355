/*
 * Runs a modal dialog to its end inside one call: the callbacks record the outcome in a local
 * Answer while a nested event loop keeps serving the application's events.
 */
#include "ui/window/QuitDialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>

namespace {

struct Answer {
    bool decided = false;
    bool quit = false;
};

void Decide(Fl_Widget* widget, void* data, bool quit)
{
    Answer* answer = static_cast<Answer*>(data);
    answer->decided = true;
    answer->quit = quit;
    widget->window()->hide();
}

}  // namespace

bool AskQuitDuringPrint(Fl_Window& over)
{
    constexpr int kW = 420, kH = 120;
    // Half the size difference goes on each side: over a window at x 100 and 1000 wide, the dialog
    // starts at 100 + (1000 - 420) / 2 = 390.
    Fl_Double_Window dialog(over.x() + (over.w() - kW) / 2, over.y() + (over.h() - kH) / 2, kW, kH, kQuitDialogTitle);
    Fl_Box message(10, 10, kW - 20, 60, kQuitDialogMessage);
    message.align(FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_LEFT);
    Fl_Button quit(kW - 250, kH - 35, 110, 25, "Quit");
    Fl_Return_Button keep(kW - 130, kH - 35, 120, 25, "Keep printing");
    dialog.end();
    dialog.set_modal();
    // The callbacks keep this address, so the loop below must finish before the function returns.
    Answer answer;
    keep.callback([](Fl_Widget* w, void* a) { Decide(w, a, false); }, &answer);
    quit.callback([](Fl_Widget* w, void* a) { Decide(w, a, true); }, &answer);
    // Closing the dialog or Escape: keep printing.
    dialog.callback([](Fl_Widget* w, void* a) {
        static_cast<Answer*>(a)->decided = true;
        w->hide();
    }, &answer);
    dialog.show();
    keep.take_focus();
    while (dialog.shown() && !answer.decided)
        Fl::wait();
    return answer.quit;
}
