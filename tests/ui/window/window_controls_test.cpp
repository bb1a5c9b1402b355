// The print controls as a maker uses them, against a fake printer on a pty:
// what reaches the firmware, and in which order.
#include "WindowFixture.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Tabs.H>

#include <algorithm>
#include <chrono>
#include <functional>

#include "FakePrinter.h"
#include "ui/window/PrinterPanel.h"
#include "ui/window/QuitDialog.h"

namespace {

// Runs the FLTK event loop while it polls, so timers and redraws go on during the wait. The
// condition is tested before the clock: one that already holds succeeds even with a timeout of 0.
bool Until(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Fl::wait(0.01);
    }
    return true;
}

using Lines = std::vector<std::string>;

// Ties the window's app to a fake printer. The printer is a member, so its port exists before
// SetUp reads the name and is still there when TearDown closes the connection.
class ControlsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        s().m_sPortName = printer.PortName();
        s().ValidateConnection = false;
        s().FileLogginEnabled = false;
        // Called once the port name and the two switches are set, and before a test connects.
        w().app->UpdatePrinterSettings();
    }
    void TearDown() override
    {
        w().app->Serial().CloseConnection(false);
        WindowTest::TearDown();
    }
    void Connect()
    {
        // Setting the value runs no callback in FLTK, so a click is made of both calls.
        w().connect->value(1);
        w().connect->do_callback();
        ASSERT_TRUE(Until([this] { return w().app->Serial().IsConnected(); }, 5000));
        // What connecting sends (the name question) is not the test's.
        ASSERT_TRUE(Until([this] {
            const Lines raw = printer.RawCommands();
            return std::find(raw.begin(), raw.end(), "M115") != raw.end();
        }, 5000));
        // The event loop gets a few turns first, then the mark moves past what connecting sent.
        Turn(5);
        SkipReceived();
    }
    // The bare (unnumbered) commands the firmware took since the last call,
    // temperature polls left out, once `count` of them arrived (or five
    // seconds passed).
    Lines Received(size_t count)
    {
        Lines fresh;
        Until([&] {
            const Lines all = printer.RawCommands();
            // The list is rebuilt from the mark on each poll, so a command seen in two polls is
            // not counted twice. After a timeout the caller gets whatever arrived, which is why
            // tests check the size before they index.
            fresh.clear();
            for (size_t i = std::min(m_seen, all.size()); i < all.size(); ++i)
                if (all[i] != "M105")
                    fresh.push_back(all[i]);
            return fresh.size() >= count;
        }, 5000);
        // The mark is an index into the raw list, so temperature polls count here: after M105,
        // G28, M105 it moves on by three although one command is returned.
        m_seen = printer.RawCommands().size();
        return fresh;
    }
    // A count of 0 is met on the first poll, so this returns without waiting.
    void SkipReceived() { Received(0); }
    // Types `text` into the focused widget key by key, as the keyboard would.
    void Type(const std::string& text)
    {
        for (char c : text) {
            // FLTK reads the typed text through a pointer, so the character gets a terminating
            // zero and stays alive until the event is handled.
            char key[2] = {c, 0};
            Fl::e_text = key;
            Fl::e_length = 1;
            Fl::e_keysym = static_cast<unsigned char>(c);
            Fl::handle(FL_KEYBOARD, w().window);
        }
    }
    void PressEnter()
    {
        Fl::e_text = const_cast<char*>("\r");
        Fl::e_length = 1;
        Fl::e_keysym = FL_Enter;
        Fl::handle(FL_KEYBOARD, w().window);
    }
    FakePrinter printer;
    size_t m_seen = 0;
};

}  // namespace

TEST_F(ControlsTest, APositionFieldMovesOnceOnEnterAndNotPerKeystroke)
{
    // A widget takes the focus only while it and its parents are visible, hence the shown window
    // and the two tabs picked before take_focus.
    w().Show();
    w().tabs->value(w().printTab);
    w().printInnerTabs->value(w().interactiveTab);
    Turn();
    Connect();
    SkipReceived();
    w().gotoPosition[0]->take_focus();
    w().gotoPosition[0]->value(0);
    Type("50");
    Turn(5);
    EXPECT_TRUE(Received(0).empty()) << "nothing moves while the number is typed";
    PressEnter();
    // A move arrives as two commands, and the second holds the axis and the target. The compared
    // prefix runs up to the F, so X500 would not pass for X50, and the feed rate itself is left
    // open.
    const Lines sent = Received(2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].rfind("G1 X50 F", 0), 0u) << sent[1];
    // Leaving the field after a change moves too.
    w().gotoPosition[1]->take_focus();
    Type("7");
    // Moving the focus on is what sends Y7. The field that receives the focus is unchanged and
    // adds no command, so the count stays at two.
    w().gotoPosition[2]->take_focus();
    const Lines left = Received(2);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1].rfind("G1 Y7 F", 0), 0u) << left[1];
}

TEST_F(ControlsTest, EachButtonSendsWhatItSays)
{
    Connect();
    SkipReceived();
    // The cases run in order against one window and share its state: Retract and Run extruder rely
    // on the length of 5 entered by the Extrude case.
    struct Case {
        const char* what;
        std::function<void()> press;
        Lines sent;
    } cases[] = {
        {"Home X", [&] { w().home[0]->do_callback(); }, {"G28 X"}},
        {"Home Z", [&] { w().home[2]->do_callback(); }, {"G28 Z"}},
        {"Home all", [&] { w().homeAll->do_callback(); }, {"G28"}},
        {"Motors off", [&] { w().motorsOff->do_callback(); }, {"M84"}},
        {"Extrude with the length field",
         [&] {
             w().extruderLength->value(5);
             w().extruderLength->do_callback();
             w().extrude->do_callback();
         },
         {"G1 F3000", "G92 E0", "G1 E5", "G1 F1500.0", "G92 E0"}},
        {"Retract", [&] { w().retract->do_callback(); }, {"G1 F3000", "G92 E0", "G1 E-5", "G1 F1500.0", "G92 E0"}},
        {"Run extruder: pressed runs once and springs back",
         [&] {
             w().runExtruder->value(1);
             w().runExtruder->do_callback();
             EXPECT_EQ(w().runExtruder->value(), 0);
             // A release the toolkit reports (the old toggle) extrudes nothing more.
             w().runExtruder->do_callback();
         },
         {"G1 F3000", "G92 E0", "G1 E5", "G1 F1500.0", "G92 E0"}},
        {"Bed heat on and off",
         [&] {
             // The temperature is put in without running the field's callback, so the 65 has to be
             // read when the heater is switched on. Switching off sends 0 with the field still at
             // 65.
             w().bedTemp->value(65);
             w().bedHeater->value(1);
             w().bedHeater->do_callback();
             w().bedHeater->value(0);
             w().bedHeater->do_callback();
         },
         {"M140 S65", "M140 S0"}},
    };
    for (const Case& c : cases) {
        c.press();
        // The whole list is compared, so a missing, surplus or reordered command fails the case.
        EXPECT_EQ(Received(c.sent.size()), c.sent) << c.what;
    }
    EXPECT_TRUE(alerts.messages.empty());
}

TEST_F(ControlsTest, EmergencyStopHaltsThePrintAtOnceAndReconnects)
{
    Connect();
    // The program is long enough to be still running when the button is pressed; X cycles from 0
    // to 99.
    w().app->Result().SetText([] {
        std::string t;
        for (int i = 0; i < 100000; ++i)
            t += "G1 X" + std::to_string(i % 100) + "\n";
        return t;
    }());
    w().print->value(1);
    w().print->do_callback();
    // Fifty executed commands prove that the print is under way before it is stopped.
    ASSERT_TRUE(printer.WaitForExecuted(50, 5000));
    SkipReceived();
    w().emergencyStop->do_callback();
    // One command is waited for and the first one is compared, as the reconnection may send more
    // after it.
    const Lines sent = Received(1);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], "M112");
    EXPECT_FALSE(w().app->Serial().IsPrinting());
    // The connection comes back by itself, and the print controls are free again.
    ASSERT_TRUE(Until([this] { return w().app->Serial().IsConnected(); }, 5000));
    // Drained before the widgets are read, so that the label and the button states are current.
    w().printerPanel->Drain();
    EXPECT_STREQ(w().print->label(), "Print");
    EXPECT_TRUE(w().print->active());
    EXPECT_EQ(w().connect->value(), 1);
}

namespace {

// Takes the instructions (main, pressQuit) into the timer callback and the findings back out. It
// can live on the test's stack because the window's close callback does not return until the
// dialog is answered.
struct DialogSeen {
    bool found = false;
    std::string title;
    std::string defaultButton;
    bool overTheWindow = false;
    bool pressQuit = false;
    Fl_Window* main = nullptr;
};

// Looks at the quit dialog once it is up, then answers it: Enter (the
// default) or a click on "Quit".
void AnswerQuitDialog(void* data)
{
    DialogSeen* seen = static_cast<DialogSeen*>(data);
    // Null until a modal window is up; the timer then rearms itself for another look 50 ms later.
    Fl_Window* dialog = Fl::modal();
    if (dialog == nullptr) {
        Fl::repeat_timeout(0.05, &AnswerQuitDialog, data);
        return;
    }
    seen->found = true;
    seen->title = dialog->label() ? dialog->label() : "";
    // The dialog counts as over the window when its centre lies strictly inside. With a main
    // window at x 100 and 800 wide, a dialog at x 300 and 400 wide has its centre at 500, between
    // 100 and 900.
    const int cx = dialog->x() + dialog->w() / 2, cy = dialog->y() + dialog->h() / 2;
    seen->overTheWindow = cx > seen->main->x() && cx < seen->main->x() + seen->main->w() && cy > seen->main->y() &&
                          cy < seen->main->y() + seen->main->h();
    for (int i = 0; i < dialog->children(); ++i) {
        Fl_Widget* child = dialog->child(i);
        if (dynamic_cast<Fl_Return_Button*>(child))
            seen->defaultButton = child->label();
        if (seen->pressQuit && child->label() && std::string(child->label()) == "Quit") {
            // Returns straight after the callback, since the dialog may be gone by then. The scan
            // ends here too, so defaultButton is complete only in a run that does not press Quit.
            child->do_callback();
            return;
        }
    }
    if (!seen->pressQuit) {
        Fl::e_text = const_cast<char*>("\r");
        Fl::e_length = 1;
        Fl::e_keysym = FL_Enter;
        // Sent as a shortcut, because that is the event by which a return button picks up Enter
        // without having the focus.
        Fl::handle(FL_SHORTCUT, dialog);
    }
}

}  // namespace

TEST_F(ControlsTest, QuittingDuringAPrintAsksOverTheWindowKeepsPrintingOnEnterAndCoolsDownOnQuit)
{
    w().Show();
    Turn();
    Connect();
    w().app->Result().SetText([] {
        std::string t;
        // The program has to outlast two rounds of the dialog.
        for (int i = 0; i < 200000; ++i)
            t += "G1 X" + std::to_string(i % 100) + "\n";
        return t;
    }());
    w().print->value(1);
    w().print->do_callback();
    ASSERT_TRUE(printer.WaitForExecuted(50, 5000));

    DialogSeen seen;
    seen.main = w().window;
    // The timer is armed before the close callback, which blocks in the dialog; armed afterwards
    // it would come too late to answer.
    Fl::add_timeout(0.1, &AnswerQuitDialog, &seen);
    w().window->do_callback();  // the window manager's close
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.title, kQuitDialogTitle);
    EXPECT_EQ(seen.defaultButton, "Keep printing");
    EXPECT_TRUE(seen.overTheWindow);
    EXPECT_TRUE(w().window->shown()) << "Enter kept printing";
    EXPECT_TRUE(w().app->Serial().IsPrinting());

    // Drops what came before the second closing, so that the three commands at the end can come
    // from nothing else.
    SkipReceived();
    // Starts from a blank record, or the found flag of the first round would satisfy the second
    // check.
    seen = DialogSeen{};
    seen.main = w().window;
    seen.pressQuit = true;
    Fl::add_timeout(0.1, &AnswerQuitDialog, &seen);
    w().window->do_callback();
    ASSERT_TRUE(seen.found);
    EXPECT_FALSE(w().window->shown());
    // Both heaters off, then the power: the printer is not left hot.
    EXPECT_EQ(Received(3), (Lines{"M104 S0", "M140 S0", "M81"}));
}

TEST_F(ControlsTest, ErrorsLogTakesOnlyErrorsAndThePollStaysOutOfTheCommunicationLog)
{
    // The short interval is set before connecting, so that three polls fit well within the 8
    // seconds allowed below.
    s().TempUpdateSpeed = 0.1;
    w().tempUpdateSpeed->value(0.1);
    w().app->UpdatePrinterSettings();
    Connect();
    w().gcodeLine->value("Q1");
    w().sendLine->do_callback();  // the fake Sprinter answers "Unknown command:"
    ASSERT_TRUE(Until([this] {
        const Lines raw = printer.RawCommands();
        // Several polls must have gone out, or their absence from the log would prove nothing.
        return std::count(raw.begin(), raw.end(), "M105") >= 3;
    }, 8000)) << "the poll runs";
    Turn(10);
    w().printerPanel->Drain();
    auto lines = [](Fl_Multi_Browser* log) {
        Lines out;
        // Browser lines count from 1, so the last one is size() itself.
        for (int i = 1; i <= log->size(); ++i)
            out.push_back(log->text(i));
        return out;
    };
    auto any = [](const Lines& log, const std::string& part) {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    const Lines errors = lines(w().errorLog), communication = lines(w().communicationLog);
    EXPECT_TRUE(any(errors, "Unknown command:"));
    EXPECT_FALSE(any(errors, "T:22")) << "a temperature report is no error";
    EXPECT_TRUE(any(communication, "Sending:Q1"));
    EXPECT_FALSE(any(communication, "M105"));
    EXPECT_FALSE(any(communication, "T:22"));
    for (const Lines* log : {&errors, &communication})
        EXPECT_FALSE(any(*log, "*")) << "no stray asterisks";
    // The std::string makes this a comparison of contents and not of pointers.
    EXPECT_EQ(w().currentTemp->value(), std::string("22")) << "hidden from the log, still shown";
    ASSERT_FALSE(w().printerPanel->temperatures.Samples().empty()) << "and in the graph";
    EXPECT_FLOAT_EQ(w().printerPanel->temperatures.Samples().back().extruder, 22);

    // Switched off, the poll shows again.
    w().hideTemperaturePolls->value(0);
    // The raw list includes the polls. Two more are awaited, as the first may have been on its way
    // before the box was cleared; clearing it runs no callback, so its value is read when a line
    // is logged.
    const size_t polls = printer.RawCommands().size();
    ASSERT_TRUE(Until([&] { return printer.RawCommands().size() >= polls + 2; }, 5000));
    Turn(10);
    w().printerPanel->Drain();
    EXPECT_TRUE(any(lines(w().communicationLog), "Sending:M105"));
    EXPECT_TRUE(any(lines(w().communicationLog), "Received:ok T:22"));
}
