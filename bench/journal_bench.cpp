// What keeping a print's journal costs: the same print of a GCode file over a
// pty to a firmware that answers every line at once, with the journal and
// without, rounds taken in turn so both see the same machine.
//   journal_bench [lines=200000] [lines per layer=100] [rounds=5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BenchPrinting.h"
#include "common/TextBuffer.h"
#include "printer/PrintJournal.h"
#include "printer/PrinterControl.h"

namespace {

// Moves with a layer change every perLayer lines: far more layer records than
// any real print writes per second.
std::string MakeLayeredProgram(int lines, int perLayer)
{
    std::string text = "G21\nG90\nG92 E0\n";
    char line[96];
    for (int i = 0; i < lines; ++i) {
        if (i % perLayer == 0)
            std::snprintf(line, sizeof line, "G1 Z%d.%d F70\n", i / perLayer / 5, (i / perLayer % 5) * 2);
        else
            std::snprintf(line, sizeof line, "G1 X%d.%03d Y%d.%02d E%d.%d F1800\n", i % 200, i % 1000,
                          (i * 7) % 200, i % 100, i / 10, i % 10);
        text += line;
    }
    return text;
}

// Lines per second of one print of the file.
double PrintOnce(const std::string& file, const std::string& text, const std::string& journal, bool keepJournal)
{
    Pty pty;
    InstantFirmware firmware(pty.master, true);
    PrinterSettings settings;
    settings.FileLogginEnabled = false;
    settings.ValidateConnection = false;
    settings.ReceivingBufferSize = 4;
    settings.ReceivingBufferBytes = 1 << 20;
    ConsolePrinterUI ui(nullptr);
    TimerLoop timers;
    RepRapSerial serial(settings, ui, timers);
    PlainTextBuffer result(text);
    PrinterControl control(serial, ui, result, timers);
    control.SetJob(keepJournal ? file : "", journal);
    serial.OpenConnection(pty.path, 115200);
    const auto start = std::chrono::steady_clock::now();
    if (!control.BeginPrintJob())
        return 0;
    timers.RunUntil([&] { return serial.Stats().printsFinished > 0; }, 600000);
    control.StopJournal();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int queued = serial.Stats().printsFinished > 0 ? static_cast<int>(std::count(text.begin(), text.end(), '\n')) : 0;
    serial.CloseConnection(false);
    return queued / seconds;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int perLayer = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const std::string file = "/tmp/corvane_journal_bench.gcode";
    const std::string journal = "/tmp/corvane_journal_bench.journal";
    const std::string text = MakeLayeredProgram(lines, perLayer);
    std::ofstream(file) << text;

    std::vector<double> plain, journaled;
    for (int r = 0; r < rounds; ++r) {
        plain.push_back(PrintOnce(file, text, journal, false));
        journaled.push_back(PrintOnce(file, text, journal, true));
    }
    const JournalContents j = ReadJournal(journal);
    const double a = Median(plain), b = Median(journaled);
    std::printf("%d lines, a layer every %d lines, %d rounds each, over a pty to a firmware that answers at once\n",
                lines, perLayer, rounds);
    std::printf("  without a journal (baseline): %10.0f lines/s\n", a);
    std::printf("  with the journal:             %10.0f lines/s  (%.3f of baseline, cost %+.2f %%)\n", b, b / a,
                100.0 * (a - b) / a);
    std::printf("  the last journal: %zu layer records, finished %s, %d damaged records\n", j.layers.size(),
                j.finished ? "yes" : "no", j.damagedRecords);
    std::remove(file.c_str());
    std::remove(journal.c_str());
    return 0;
}
