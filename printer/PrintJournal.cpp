/*
 * Turns a print's state into text records, appends them to a file and reads them back. The record
 * functions build plain "kind key=value" text, to which JournalWriter::Write adds the checksum and
 * line end. ReadJournal hands the whole file to ParseJournal, which verifies each line, splits it
 * and folds the records in file order into one JournalContents, so order matters. Create or Append
 * must succeed before Write does anything. A key changed in a record function has to change in
 * ParseJournal too.
 */
#include "printer/PrintJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {

constexpr const char* kHeader = "corvane-journal 1";

uint32_t RecordChecksum(const std::string& text)
{
    uint32_t h = 2166136261u;  // FNV-1a
    for (const char c : text) {
        // Without the cast, bytes above 127 would be sign-extended where char is signed, and the
        // sum would differ between platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

// Pads with zeros to at least that many digits: Hex(10, 2) is "0a". CheckedRecord counts on the
// eight digits this gives a checksum.
std::string Hex(uint64_t value, int digits)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%0*llx", digits, static_cast<unsigned long long>(value));
    return buffer;
}

// Numbers exactly enough to set a position from, without trailing zeros.
std::string Number(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    std::string s = buffer;
    // "60.500000" becomes "60.5" and "200.000000" becomes "200."; the point protects the zeros of
    // the whole part and is removed next.
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    // A tiny negative value such as -0.0000001 is rounded to "-0.000000" and arrives here as "-0".
    if (s == "-0")
        s = "0";
    return s;
}

// A path as one word: blanks, controls, "%" and "#" as %XX.
std::string EscapePath(const std::string& path)
{
    // Split cuts records at blanks and a line break would end one, so neither may stay in a path.
    // Escaping "%" itself keeps this reversible: "my part%.gcode" is written "my%20part%25.gcode".
    std::string out;
    for (const char c : path) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '%' || c == '#')
            out += "%" + Hex(u, 2);
        else
            out += c;
    }
    return out;
}

std::string UnescapePath(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The bound still admits an escape at the very end, where i + 2 is the last index. A "%"
        // without two hex digits after it is kept as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            unsigned value = 0;
            const auto r = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
            if (r.ec == std::errc() && r.ptr == text.data() + i + 3) {
                out += static_cast<char>(value);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The record of a line, or false when the line is no whole, good record.
bool CheckedRecord(const std::string& line, std::string& record)
{
    // The tail is a blank, "#" and eight hex digits: ten characters. Searching from the end finds
    // it even if the record holds " #" itself.
    const size_t mark = line.rfind(" #");
    if (mark == std::string::npos || line.size() - mark != 10)
        return false;
    uint32_t sum = 0;
    const auto r = std::from_chars(line.data() + mark + 2, line.data() + line.size(), sum, 16);
    if (r.ec != std::errc() || r.ptr != line.data() + line.size())
        return false;
    record = line.substr(0, mark);
    return RecordChecksum(record) == sum;
}

// "kind key=value key=value..." as a kind and a map.
struct Fields {
    std::string kind;
    std::map<std::string, std::string> values;

    // False for a missing key and for a value with anything after the number, such as "12x". A
    // missing key leaves out untouched, so ParseJournal can ignore the result for optional fields
    // and keep their defaults.
    bool Int(const char* key, int& out) const
    {
        const auto it = values.find(key);
        if (it == values.end())
            return false;
        const auto r = std::from_chars(it->second.data(), it->second.data() + it->second.size(), out);
        return r.ec == std::errc() && r.ptr == it->second.data() + it->second.size();
    }
    bool U64(const char* key, uint64_t& out, int base = 10) const
    {
        const auto it = values.find(key);
        if (it == values.end())
            return false;
        const auto r = std::from_chars(it->second.data(), it->second.data() + it->second.size(), out, base);
        return r.ec == std::errc() && r.ptr == it->second.data() + it->second.size();
    }
    bool Double(const char* key, double& out) const
    {
        const auto it = values.find(key);
        if (it == values.end())
            return false;
        const auto r = std::from_chars(it->second.data(), it->second.data() + it->second.size(), out);
        return r.ec == std::errc() && r.ptr == it->second.data() + it->second.size();
    }
    std::string Text(const char* key) const
    {
        const auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
};

Fields Split(const std::string& record)
{
    Fields f;
    std::istringstream words(record);
    words >> f.kind;
    for (std::string word; words >> word;) {
        // Cutting at the first "=" lets a value, such as a path, contain more of them. Words
        // without one are dropped, and a repeated key keeps its last value.
        const size_t eq = word.find('=');
        if (eq != std::string::npos)
            f.values[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return f;
}

bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return true;
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // Parents are made first, by recursion; a slash at position 0 is the root and ends it. EEXIST
    // below covers a folder that another process made after the stat.
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
        return false;
    // State is private to its user.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string FolderOfPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string JobRecord(const JournalJob& job)
{
    return "job size=" + std::to_string(job.size) + " hash=" + Hex(job.hash, 16) +
           " lines=" + std::to_string(job.lines) + " layers=" + std::to_string(job.layers) +
           " path=" + EscapePath(job.path);
}

std::string SettingsRecord(const JournalSettings& s)
{
    return std::string("settings e=") + (s.relativeE ? "relative" : "absolute") + " gcode3d=" + (s.gcode3d ? "1" : "0") +
           " hotend=" + Number(s.hotend) + " bed=" + Number(s.bed);
}

std::string LayerRecord(const JournalLayer& l)
{
    return "layer n=" + std::to_string(l.number) + " line=" + std::to_string(l.line) + " z=" + Number(l.z) +
           " e=" + Number(l.e) + " f=" + Number(l.feed) + " fan=" + std::to_string(l.fan) +
           " hotend=" + Number(l.hotend) + " bed=" + Number(l.bed);
}

std::string AckedRecord(int line) { return "acked line=" + std::to_string(line); }

std::string ResumeRecord(int layer, int line)
{
    return "resume layer=" + std::to_string(layer) + " line=" + std::to_string(line);
}

std::string FinishedRecord() { return "finished"; }

JournalContents ParseJournal(const std::string& text)
{
    JournalContents j;
    j.exists = true;
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        // A record without its line end was cut short.
        if (end == std::string::npos) {
            ++j.damagedRecords;
            break;
        }
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // The header is accepted but not required: any other first line is checked like an
        // ordinary record.
        if (first) {
            first = false;
            if (line == kHeader)
                continue;
        }
        std::string record;
        if (!CheckedRecord(line, record)) {
            ++j.damagedRecords;
            continue;
        }
        const Fields f = Split(record);
        if (f.kind == "job") {
            // Filled apart from j, so a job record with a missing number leaves what was gathered
            // so far in place.
            JournalJob job;
            job.path = UnescapePath(f.Text("path"));
            if (!f.U64("size", job.size) || !f.U64("hash", job.hash, 16) || !f.Int("lines", job.lines) ||
                !f.Int("layers", job.layers)) {
                ++j.damagedRecords;
                continue;
            }
            // A new print: what came before belongs to an older one.
            j = JournalContents{};
            j.exists = true;
            j.hasJob = true;
            j.job = job;
        } else if (f.kind == "settings") {
            j.settings.relativeE = f.Text("e") == "relative";
            j.settings.gcode3d = f.Text("gcode3d") == "1";
            f.Double("hotend", j.settings.hotend);
            f.Double("bed", j.settings.bed);
        } else if (f.kind == "layer") {
            JournalLayer l;
            // A layer without its number, line or height is refused; the other fields fall back to
            // their defaults.
            if (!f.Int("n", l.number) || !f.Int("line", l.line) || !f.Double("z", l.z)) {
                ++j.damagedRecords;
                continue;
            }
            f.Double("e", l.e);
            f.Double("f", l.feed);
            f.Int("fan", l.fan);
            f.Double("hotend", l.hotend);
            f.Double("bed", l.bed);
            j.layers.push_back(l);
            // The layer's first line was acknowledged when its record was written.
            if (l.line > j.lastAcked)
                j.lastAcked = l.line;
        } else if (f.kind == "acked") {
            int acked = -1;
            if (!f.Int("line", acked)) {
                ++j.damagedRecords;
                continue;
            }
            // Acknowledgements only raise the mark: 430 after 455 leaves 455.
            if (acked > j.lastAcked)
                j.lastAcked = acked;
        } else if (f.kind == "resume") {
            int layer = 0, from = 0;
            if (!f.Int("layer", layer) || !f.Int("line", from)) {
                ++j.damagedRecords;
                continue;
            }
            // The print starts over at that line: what the one before it
            // reached no longer counts.
            ++j.resumes;
            // Set outright, since this may lower the mark: after "acked line=455", a resume at 412
            // gives 412, and a later 430 counts again.
            j.lastAcked = from;
            j.finished = false;
        } else if (f.kind == "finished") {
            j.finished = true;
        } else {
            ++j.damagedRecords;
        }
    }
    return j;
}

JournalContents ReadJournal(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The default contents have exists false, which tells an unreadable journal from an empty one.
    if (!in)
        return {};
    std::ostringstream content;
    content << in.rdbuf();
    return ParseJournal(content.str());
}

std::string JournalFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // The base folder must be absolute; a relative one is to be ignored.
    if (state && state[0] == '/')
        return std::string(state) + "/corvane/journals";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0')
        return std::string(home) + "/.local/state/corvane/journals";
    return "";
}

std::string JournalPathFor(const std::string& jobFile)
{
    const std::string folder = JournalFolder();
    if (folder.empty())
        return "";
    std::string full = jobFile;
    // Resolves links and relative parts, so one file reached by two paths gets one journal. When
    // realpath fails, as for a file that does not exist, the path is used as given.
    if (char* resolved = realpath(jobFile.c_str(), nullptr)) {
        full = resolved;
        std::free(resolved);
    }
    // Keeps files of the same name in different folders apart. Changing this calculation would
    // leave existing journals unfound under their old names.
    uint64_t h = 1469598103934665603ull;
    for (const char c : full) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    // Without a slash, npos + 1 wraps to 0 and the whole text is the name.
    std::string name = full.substr(full.find_last_of('/') + 1);
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '_';
    return folder + "/" + name + "." + Hex(h, 16) + ".journal";
}

JournalWriter::~JournalWriter() { Close(); }

JournalWriter::JournalWriter(JournalWriter&& other) noexcept
    : m_fd(other.m_fd), m_path(std::move(other.m_path)), m_error(std::move(other.m_error))
{
    // The descriptor has one owner: left in other, it would be closed by other's destructor while
    // this writer still used it.
    other.m_fd = -1;
}

JournalWriter& JournalWriter::operator=(JournalWriter&& other) noexcept
{
    // Assigning a writer to itself would otherwise close its own file and lose the descriptor.
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
        other.m_fd = -1;
    }
    return *this;
}

bool JournalWriter::Create(const std::string& path)
{
    if (!Open(path, true))
        return false;
    const std::string header = std::string(kHeader) + "\n";
    // A failed header closes the file again, so IsOpen() is false whenever Create fails.
    if (::write(m_fd, header.data(), header.size()) != static_cast<ssize_t>(header.size())) {
        m_error = std::strerror(errno);
        Close();
        return false;
    }
    return true;
}

bool JournalWriter::Append(const std::string& path) { return Open(path, false); }

bool JournalWriter::Open(const std::string& path, bool truncate)
{
    // A writer opened again gives up its earlier file first, so no descriptor leaks.
    Close();
    m_path = path;
    m_error.clear();
    if (path.empty()) {
        m_error = "no folder for journals (neither XDG_STATE_HOME nor HOME is set)";
        return false;
    }
    if (!MakeFolders(FolderOfPath(path))) {
        m_error = std::string("cannot make its folder: ") + std::strerror(errno);
        return false;
    }
    // O_APPEND puts each write at the file's current end. O_CREAT applies to Append too, which
    // therefore starts a missing journal, without a header.
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    m_fd = ::open(path.c_str(), flags, 0600);
    if (m_fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    return true;
}

bool JournalWriter::Write(const std::string& record)
{
    if (m_fd < 0)
        return false;
    const std::string line = record + " #" + Hex(RecordChecksum(record), 8) + "\n";
    // One write per record: a reader never sees two records run together,
    // and a crash leaves at most the last one cut short.
    size_t done = 0;
    // The system may take only part of a line, so the loop goes on from done; a call interrupted
    // by a signal is simply repeated.
    while (done < line.size()) {
        const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = std::strerror(errno);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void JournalWriter::Sync()
{
    // Waits for the disk, which Write does not; fdatasync leaves out metadata not needed to read
    // the data back, such as the modification time.
    if (m_fd >= 0)
        ::fdatasync(m_fd);
}

void JournalWriter::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second Close, the destructor's included, do nothing, and Write return false from
    // here on.
    m_fd = -1;
}
