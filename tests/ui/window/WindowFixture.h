#pragma once
// The printer headers come before the toolkit's, whose X11 macros clash with their names.
#include "ui/window/WindowController.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "RecordingAlerts.h"
#include "ScratchFolder.h"
#include "ui/window/FileChooser.h"
#include "ui/window/MainWindow.h"
#include "ui/window/WidgetKit.h"

// Answers the window's file choosers from a list and remembers every question.
class StandInChooser : public FileChooser {
public:
    struct Question {
        std::string folder, pattern, title;
        Mode mode;
    };
    std::string Choose(const std::string& folder, const std::string& pattern, const std::string& title,
                       Mode mode) override
    {
        questions.push_back({folder, pattern, title, mode});
        if (answers.empty())
            return std::string();
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::string> answers;
    std::vector<Question> questions;
};

// A main window with real widgets, not shown unless a test shows it.
class WindowTest : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        Fl::lock();
        window = std::make_unique<MainWindow>(chooser, alerts);
    }
    void TearDown() override
    {
        window.reset();
        ScratchFolderTest::TearDown();
    }
    MainWindow& w() { return *window; }
    Settings& s() { return window->settings(); }
    // Lets the toolkit run what is due (batched appends, wake-ups).
    static void Turn(int times = 3)
    {
        for (int i = 0; i < times; ++i)
            Fl::wait(0.01);
    }

    StandInChooser chooser;
    AlertLog alerts;  // the window's: its dialogs would wait for a click
    std::unique_ptr<MainWindow> window;
};
