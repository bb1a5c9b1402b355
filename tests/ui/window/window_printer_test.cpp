// The window's printer side against a fake printer on a pty: the I/O thread
// streams a print while the main thread is busy, and the widgets catch up
// once the loop turns.
#include "WindowFixture.h"

#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Menu_Button.H>

#include <functional>

#include <unistd.h>

#include <chrono>
#include <thread>

#include "FakePrinter.h"
#include "StlWriter.h"
#include "ui/window/PrinterPanel.h"

namespace {

bool LoopUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Fl::wait(0.01);
    }
    return true;
}

class PrinterWindowTest : public WindowTest {
protected:
    void Connect()
    {
        s().m_sPortName = printer.PortName();
        s().ValidateConnection = false;
        w().app->UpdatePrinterSettings();
        w().connect->value(1);
        w().connect->do_callback();
        ASSERT_TRUE(LoopUntil([this] { return w().app->Serial().IsConnected(); }, 5000));
    }
    void TearDown() override
    {
        w().app->Serial().CloseConnection(false);
        WindowTest::TearDown();
    }
    FakePrinter printer;
};

std::string Lines(int count)
{
    std::string text = ";start\n";
    for (int i = 0; i < count; ++i)
        text += "G1 X" + std::to_string(i % 200) + " Y1\n";
    return text;
}

}  // namespace

TEST_F(PrinterWindowTest, PrintKeepsStreamingWhileTheMainThreadConverts)
{
    Connect();
    const int lines = 3000;
    w().app->Result().SetText(Lines(lines));
    w().print->value(1);
    w().print->do_callback();
    ASSERT_TRUE(printer.WaitForExecuted(10, 5000));

    // A main thread that handles no events for a second (the worst a long
    // step of a conversion can do) does not hold the print up.
    const size_t before = printer.Executed().size();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const size_t during = printer.Executed().size();
    EXPECT_GT(during, before + 500) << "the print waited for the main thread";

    // A real conversion runs meanwhile, and the print still ends.
    const std::string model = Path("box.stl");
    WriteTestFile(model, BinaryStl(BoxFacets(Vector3f(0, 0, 0), Vector3f(30, 30, 20))));
    w().ReadStl(model);
    w().ConvertToGCode();
    ASSERT_TRUE(printer.WaitForExecuted(lines, 20000));
    ASSERT_TRUE(LoopUntil([this] { return w().app->Serial().Stats().printsFinished > 0; }, 5000));
    w().printerPanel->Drain();
    EXPECT_STREQ(w().print->label(), "Print");
    EXPECT_TRUE(w().print->active());
    EXPECT_EQ(w().print->value(), 0);

    // The widgets show what the I/O thread queued, logs trimmed to their limit.
    EXPECT_LE(w().communicationLog->size(), 1000);
    EXPECT_GT(w().communicationLog->size(), 100);
}

TEST_F(PrinterWindowTest, LogsKeepOnlyTheLastLinesAndFollowTheBottom)
{
    w().keepLines->value(100);
    w().keepLines->do_callback();
    for (int i = 0; i < 250; ++i)
        w().printerPanel->queue.AddCommunicationLog("line " + std::to_string(i), i % 2 == 0);
    Fl::wait(0.05);
    w().printerPanel->Drain();
    EXPECT_EQ(w().communicationLog->size(), 100);
    EXPECT_STREQ(w().communicationLog->text(100), "line 249");
    EXPECT_STREQ(w().communicationLog->text(1), "line 150");
    EXPECT_EQ(w().errorLog->size(), 100);
    // "Clear logs now" empties all three.
    w().clearLogsNow->do_callback();
    EXPECT_EQ(w().communicationLog->size(), 0);
    EXPECT_EQ(w().errorLog->size(), 0);
}

TEST_F(PrinterWindowTest, PortListsShowTheProbedPortsWithMissingOnesGreyed)
{
    w().printerPanel->ShowPorts({"/dev/ttyUSB0", "/dev/serial/by-id/usb-Printer"}, {true, false});
    for (Fl_Input_Choice* list : {w().simplePort, w().dialogPort}) {
        const Fl_Menu_Item* items = list->menubutton()->menu();
        ASSERT_NE(items, nullptr);
        EXPECT_STREQ(items[0].label(), "/dev/ttyUSB0");
        EXPECT_TRUE(items[0].active());
        EXPECT_STREQ(items[1].label(), "/dev/serial/by-id/usb-Printer");
        EXPECT_FALSE(items[1].active());
    }
}

namespace {

// Answers the modal question that is up with its first button, as a user
// who keeps printing would; records its text.
void DismissModal(void* data)
{
    std::string* seen = static_cast<std::string*>(data);
    if (Fl_Window* modal = Fl::modal()) {
        for (int i = 0; i < modal->children(); ++i)
            if (modal->child(i)->label() && std::string(modal->child(i)->label()).find("print") != std::string::npos)
                *seen = modal->child(i)->label();
        modal->hide();
        return;
    }
    Fl::repeat_timeout(0.05, &DismissModal, data);
}

}  // namespace

TEST_F(PrinterWindowTest, ClosingDuringAPrintAsksAndClosingOtherwiseEndsTheConnection)
{
    Connect();
    w().app->Result().SetText(Lines(200000));
    w().print->value(1);
    w().print->do_callback();
    ASSERT_TRUE(printer.WaitForExecuted(10, 5000));
    std::string question;
    Fl::add_timeout(0.1, &DismissModal, &question);
    EXPECT_FALSE(w().ConfirmClose());
    EXPECT_NE(question.find("print"), std::string::npos);
    EXPECT_TRUE(w().app->Serial().IsConnected());
    EXPECT_TRUE(w().app->Serial().IsPrinting());

    w().pause->do_callback();  // "Pause": no print runs any more
    ASSERT_FALSE(w().app->Serial().IsPrinting());
    EXPECT_TRUE(w().ConfirmClose());
    EXPECT_FALSE(w().app->Serial().IsConnected());
}

TEST_F(PrinterWindowTest, PrintOnTheSimpleTabConnectsFirstThenPrints)
{
    // The press returns at once; the print starts from the window's timers
    // once the printer answered, so the loop has to turn.
    s().m_sPortName = printer.PortName();
    s().ValidateConnection = true;
    w().app->UpdatePrinterSettings();
    w().app->Result().SetText(Lines(50));
    w().simplePrint->do_callback();
    ASSERT_TRUE(LoopUntil([this] { return printer.Executed().size() >= 50; }, 10000));
    EXPECT_TRUE(w().app->Serial().IsConnected());
    ASSERT_TRUE(LoopUntil([this] { return w().connect->value() == 1 && w().simpleConnect->value() == 1; }, 5000));
    EXPECT_TRUE(alerts.messages.empty());
}

TEST_F(PrinterWindowTest, TheTickProbesThePortsOnceASecondWhileNothingIsConnected)
{
    // A port that comes and goes: a by-id link to the fake printer's pty.
    const std::string byId = Path("serial/by-id");
    ASSERT_EQ(std::system(("mkdir -p '" + byId + "'").c_str()), 0);
    const std::string link = byId + "/usb-Printer";
    ASSERT_EQ(symlink(printer.PortName().c_str(), link.c_str()), 0);
    w().app->Printer().DevRoot = dir;
    auto listed = [this](Fl_Input_Choice* list, bool& active) {
        w().printerPanel->Drain();
        const Fl_Menu_Item* items = list->menubutton()->menu();
        for (int i = 0; items != nullptr && i < list->menubutton()->size() - 1; ++i)
            if (items[i].label() && std::string(items[i].label()).find("usb-Printer") != std::string::npos) {
                active = items[i].active() != 0;
                return true;
            }
        return false;
    };
    bool active = false;
    // The window's own timer may have ticked while the fixture waited for
    // it; count from a probing tick.
    w().probeTicks = 0;
    w().Tick();  // the first tick probes
    ASSERT_TRUE(listed(w().simplePort, active));
    EXPECT_TRUE(active);

    unlink(link.c_str());
    for (int i = 0; i < 3; ++i)
        w().Tick();
    ASSERT_TRUE(listed(w().simplePort, active));
    EXPECT_TRUE(active) << "probed again before a second had passed";
    w().Tick();  // the fourth tick, a second later
    ASSERT_TRUE(listed(w().simplePort, active));
    EXPECT_FALSE(active) << "a port that went is greyed";
    ASSERT_TRUE(listed(w().dialogPort, active));
    EXPECT_FALSE(active);
}

// The printer goes away mid-print (its port closes): the Print tab's buttons
// go back to where they were before the print, and after connecting again
// "Print" prints.
TEST_F(PrinterWindowTest, ControlsAfterADisconnectMidPrintAreThoseBeforeThePrint)
{
    FakePrinterOptions dying;
    dying.closeAfterLines = 200;
    dying.moveTimeUs = 200;
    FakePrinter first(dying);
    s().m_sPortName = first.PortName();
    s().ValidateConnection = false;
    w().app->UpdatePrinterSettings();
    w().connect->value(1);
    w().connect->do_callback();
    ASSERT_TRUE(LoopUntil([this] { return w().app->Serial().IsConnected(); }, 5000));
    w().app->Result().SetText(Lines(2000));
    w().print->value(1);
    w().print->do_callback();
    ASSERT_TRUE(first.WaitForExecuted(100, 5000));
    ASSERT_TRUE(LoopUntil([this] { return !w().app->Serial().CheckChannel(); }, 10000)) << "the port never went";
    ASSERT_TRUE(LoopUntil([this] { return w().print->active(); }, 3000));
    w().printerPanel->Drain();
    EXPECT_STREQ(w().print->label(), "Print");
    EXPECT_TRUE(w().print->active());
    EXPECT_EQ(w().print->value(), 0);
    EXPECT_FALSE(w().pause->active());
    EXPECT_EQ(w().connect->value(), 0);

    FakePrinter second;
    s().m_sPortName = second.PortName();
    w().app->UpdatePrinterSettings();
    w().connect->value(1);
    w().connect->do_callback();
    ASSERT_TRUE(LoopUntil([this] { return w().app->Serial().IsConnected(); }, 5000));
    w().app->Result().SetText(Lines(300));
    w().print->value(1);
    w().print->do_callback();
    ASSERT_TRUE(second.WaitForExecuted(300, 20000)) << "Print did not print after connecting again";
    ASSERT_TRUE(LoopUntil([this] { return w().app->Serial().Stats().printsFinished > 0; }, 5000));
}
