#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "printer/GCodeLayers.h"
#include "printer/PrintJournal.h"

class PrinterTimers;
class RepRapSerial;

// Keeps a print's journal while it runs: a layer record as soon as the
// firmware acknowledged the layer's first line, the last acknowledged line at
// most once a second, and the finished mark. It reads the connection's
// progress from the timers' thread (a tenth of a second apart), so nothing of
// it runs on the I/O thread and a slow disk never holds up a line.
class JournalRecorder {
public:
    // fileLines[k]: the file line of queued print line k, or -1 for a line
    // that is not the file's (the prologue of a resumed print). Layers before
    // firstLayer are not journaled again. finishedBefore: the connection's
    // count of finished prints before this one began.
    JournalRecorder(RepRapSerial& serial, PrinterTimers& timers, JournalWriter writer, ProgramLayers layers,
                    std::vector<int> fileLines, int firstLayer, long finishedBefore);
    ~JournalRecorder();
    JournalRecorder(const JournalRecorder&) = delete;
    JournalRecorder& operator=(const JournalRecorder&) = delete;

    // Reads the connection and writes what is new. Ends the journal's work
    // once the print finished (with the finished mark), failed or went.
    void Poll();
    // The print ends here: what was acknowledged last goes in, and nothing more.
    void Stop();
    bool Active() const { return m_active; }
    const std::string& Path() const { return m_writer.Path(); }

private:
    void Schedule();
    void ReadAcked();
    void End();
    void WriteAcked();
    void Layer(const LayerStart& layer);

    RepRapSerial& m_serial;
    PrinterTimers& m_timers;
    JournalWriter m_writer;
    ProgramLayers m_layers;
    std::vector<int> m_fileLines;
    size_t m_nextLayer = 0;
    long m_finishedBefore = 0;
    bool m_active = true;
    int m_acked = -1;         // the highest file line acknowledged
    int m_ackedWritten = -1;  // the last one written
    uint64_t m_lastAckWrite = 0;
    std::shared_ptr<JournalRecorder*> m_alive;
};
