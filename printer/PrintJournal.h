#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The journal of a print: what the host knows about a print while it runs, kept
// in a file so a print cut short by a power loss, a firmware reset, a lost
// connection or the host's own death can be taken up again.
//
// One record per line, each written whole with one write and ended by a
// checksum, so a record cut short by a crash (or a block of zeros a power loss
// left at the end of the file) is told from a good one and ignored:
//   corvane-journal 1
//   job size=48213 hash=9f0c2a4be1d07733 lines=2000 layers=31 path=/home/me/part.gcode
//   settings e=absolute gcode3d=0 hotend=200 bed=60
//   layer n=4 line=412 z=1.8 e=120.5 f=2300 fan=255 hotend=200 bed=60
//   acked line=455
//   resume layer=4 line=412
//   finished
// "acked" is the last line of the file the firmware acknowledged; "resume"
// starts a print taken up again from a layer, which appends to the journal of
// the print it continues. Temperatures are -1 where the program set none.

struct JournalJob {
    std::string path;
    uint64_t size = 0;
    uint64_t hash = 0;  // ProgramHash of the text printed
    int lines = 0;
    int layers = 0;
};

struct JournalSettings {
    bool relativeE = false;
    bool gcode3d = false;
    double hotend = -1;
    double bed = -1;
};

struct JournalLayer {
    int number = 0;
    int line = 0;
    double z = 0, e = 0, feed = 0;
    int fan = 0;
    double hotend = -1, bed = -1;
};

struct JournalContents {
    bool exists = false;    // the file could be read
    bool hasJob = false;    // it holds a job record
    JournalJob job;
    JournalSettings settings;
    std::vector<JournalLayer> layers;  // every layer record, in file order
    // The last file line acknowledged by the print (or the last print that
    // resumed it); -1 when none was.
    int lastAcked = -1;
    int resumes = 0;
    bool finished = false;
    int damagedRecords = 0;  // torn or garbled records, ignored
};

JournalContents ReadJournal(const std::string& path);
// The same from the journal's text.
JournalContents ParseJournal(const std::string& text);

// Where journals live: $XDG_STATE_HOME/corvane/journals, or
// ~/.local/state/corvane/journals without it; "" when neither is set.
std::string JournalFolder();
// The journal of a job file: one per file, named after it and the hash of its
// full path, in JournalFolder(). "" when there is no folder for it.
std::string JournalPathFor(const std::string& jobFile);

// The records, without their line end and checksum.
std::string JobRecord(const JournalJob& job);
std::string SettingsRecord(const JournalSettings& settings);
std::string LayerRecord(const JournalLayer& layer);
std::string AckedRecord(int line);
std::string ResumeRecord(int layer, int line);
std::string FinishedRecord();

// Appends records to a journal, each written whole and flushed to the system
// at once, so they survive the death of the program; Sync also puts them on
// the disk.
class JournalWriter {
public:
    JournalWriter() = default;
    ~JournalWriter();
    JournalWriter(JournalWriter&& other) noexcept;
    JournalWriter& operator=(JournalWriter&& other) noexcept;
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // A new journal (the file is emptied), or more records for an existing
    // one. The folder is made when missing. False with Error() telling why.
    bool Create(const std::string& path);
    bool Append(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Error() const { return m_error; }
    const std::string& Path() const { return m_path; }

    bool Write(const std::string& record);
    void Sync();
    void Close();

private:
    bool Open(const std::string& path, bool truncate);
    int m_fd = -1;
    std::string m_path;
    std::string m_error;
};
