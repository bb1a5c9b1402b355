// The main window as the application's host: what the application asks of
// whoever shows it (AppHost.h).
#include "ui/window/WindowController.h"

#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>

#include <cstdlib>

#include "ui/window/EditorText.h"
#include "ui/window/MainWindow.h"
#include "ui/window/PrinterPanel.h"
#include "ui/window/ToolkitSeams.h"

namespace {

std::string EditorContent(const Fl_Text_Editor* editor)
{
    if (editor == nullptr || editor->buffer() == nullptr)
        return std::string();
    char* text = editor->buffer()->text();
    std::string copy(text);
    std::free(text);
    return copy;
}

}  // namespace

ProgressSink* MainWindow::Progress()
{
    return m_progress.get();
}

void MainWindow::Alert(const std::string& message) { m_alerts.Alert(message); }

void MainWindow::RequestRedraw()
{
    if (view != nullptr) view->redraw();
}

PrinterUI& MainWindow::PrinterView()
{
    return printerPanel->queue;
}

PrinterTimers& MainWindow::Timers()
{
    return *timers;
}

std::string MainWindow::StartText(const Settings&) const { return EditorContent(startEditor); }
std::string MainWindow::LayerText(const Settings&) const { return EditorContent(layerEditor); }
std::string MainWindow::EndText(const Settings&) const { return EditorContent(endEditor); }

TextBuffer& MainWindow::Result()
{
    return *resultText;
}
