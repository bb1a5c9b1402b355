/*
 * Keeps a journal of a running print: which layers it reached, the last acknowledged file line and
 * whether it finished. A timer polls the serial connection ten times a second; Poll turns the
 * acknowledged queue line into a file line, writes a record for each layer reached and, about once
 * a second, the acknowledged line. Poll or Stop ends the recording, and once m_active is false
 * neither writes again.
 */
#include "printer/JournalRecorder.h"

#include "printer/PrinterTimers.h"
#include "printer/RepRapSerial.h"

namespace {
constexpr double kPollSeconds = 0.1;
constexpr uint64_t kAckedEveryMs = 1000;
}  // namespace

JournalRecorder::JournalRecorder(RepRapSerial& serial, PrinterTimers& timers, JournalWriter writer,
                                 ProgramLayers layers, std::vector<int> fileLines, int firstLayer,
                                 long finishedBefore)
    : m_serial(serial), m_timers(timers), m_writer(std::move(writer)), m_layers(std::move(layers)),
      m_fileLines(std::move(fileLines)), m_alive(std::make_shared<JournalRecorder*>(this))
{
    m_nextLayer = static_cast<size_t>(std::max(0, firstLayer));
    m_finishedBefore = finishedBefore;
    m_lastAckWrite = m_timers.NowMs();
    Schedule();
}

JournalRecorder::~JournalRecorder() { Stop(); }

void JournalRecorder::Schedule()
{
    // The timer holds only a weak pointer, so a poll that comes due after the recorder is gone
    // does nothing.
    std::weak_ptr<JournalRecorder*> alive = m_alive;
    m_timers.Start(kPollSeconds, [alive] {
        if (auto self = alive.lock()) {
            (*self)->Poll();
            if ((*self)->m_active)
                (*self)->Schedule();
        }
    });
}

void JournalRecorder::Layer(const LayerStart& l)
{
    JournalLayer record;
    record.number = l.number;
    record.line = l.line;
    record.z = l.z;
    record.e = l.e;
    record.feed = l.feed;
    record.fan = l.fan;
    record.hotend = l.hotend;
    record.bed = l.bed;
    m_writer.Write(LayerRecord(record));
}

void JournalRecorder::WriteAcked()
{
    // m_lastAckWrite is left alone here, so after a quiet second the next acknowledged line is
    // written at the poll that sees it.
    if (m_acked == m_ackedWritten)
        return;
    m_writer.Write(AckedRecord(m_acked));
    m_ackedWritten = m_acked;
    m_lastAckWrite = m_timers.NowMs();
    // Once a second onto the disk too, for a host that loses its own power.
    m_writer.Sync();
}

void JournalRecorder::Poll()
{
    if (!m_active)
        return;
    // The queue first: a print that finishes between the two reads is then
    // seen finished, not gone.
    const int queued = m_serial.QueuedLines();
    const RepRapSerial::Statistics stats = m_serial.Stats();
    if (stats.printsFinished > m_finishedBefore) {
        // A negative entry stands for no file line: with entries 0, 2, 3, -1 the last file line is
        // 3.
        for (auto it = m_fileLines.rbegin(); it != m_fileLines.rend(); ++it)
            if (*it >= 0) {
                m_acked = std::max(m_acked, *it);
                break;
            }
        // Layers reached since the previous poll still get their records, ahead of the finished
        // mark.
        for (; m_nextLayer < m_layers.layers.size(); ++m_nextLayer)
            Layer(m_layers.layers[m_nextLayer]);
        WriteAcked();
        m_writer.Write(FinishedRecord());
        m_writer.Sync();
        m_active = false;
        return;
    }
    ReadAcked();
    // A layer's record says its first line was acknowledged: it goes at once.
    while (m_nextLayer < m_layers.layers.size() && m_layers.layers[m_nextLayer].line <= m_acked)
        Layer(m_layers.layers[m_nextLayer++]);
    if (m_timers.NowMs() - m_lastAckWrite >= kAckedEveryMs)
        WriteAcked();
    if (queued == 0 || !m_serial.PrintFailure().empty())
        End();
}

void JournalRecorder::ReadAcked()
{
    const int acked = m_serial.LastAcknowledgedQueuedLine();
    if (acked >= 0 && acked < static_cast<int>(m_fileLines.size()) && m_fileLines[acked] > m_acked)
        m_acked = m_fileLines[acked];
}

void JournalRecorder::Stop()
{
    Poll();  // a print that has just finished still gets its mark
    End();
}

void JournalRecorder::End()
{
    if (!m_active)
        return;
    m_active = false;
    // Picks up what was acknowledged since the last poll. No finished record follows, which tells
    // this end from a completed print.
    ReadAcked();
    WriteAcked();
    m_writer.Sync();
}
