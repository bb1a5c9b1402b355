/*
 * Reads the conversion's three texts out of the window's editors at each call, so what stands in
 * an editor counts even before it is stored in the settings. A missing editor or buffer reads as
 * an empty text.
 */
#include "ui/window/WindowController.h"

#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>

#include <cstdlib>

#include "ui/window/EditorText.h"
#include "ui/window/MainWindow.h"

namespace {

std::string EditorContent(const Fl_Text_Editor* editor)
{
    if (editor == nullptr || editor->buffer() == nullptr)
        return std::string();
    char* text = editor->buffer()->text();
    std::string copy(text);
    // The buffer's text() returns a malloc'ed copy that the caller owns.
    std::free(text);
    return copy;
}

}  // namespace

WindowController::WindowController(MainWindow& window) : m_window(window)
{
    result = window.resultText.get();
}

std::string WindowController::StartText() const { return EditorContent(m_window.startEditor); }
std::string WindowController::LayerText() const { return EditorContent(m_window.layerEditor); }
std::string WindowController::EndText() const { return EditorContent(m_window.endEditor); }
