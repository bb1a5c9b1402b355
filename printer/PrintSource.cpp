#include "printer/PrintSource.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "printer/PrinterControl.h"
#include "printer/WireLine.h"

namespace {

// Lines of a FILE read in 1 MiB pieces; CR LF, LF and CR end a line.
class LineReader {
public:
    explicit LineReader(FILE* file) : m_file(file), m_buffer(1 << 20) {}

    // False at the end of the file or on a read error (failed() then).
    bool Next(std::string& line)
    {
        line.clear();
        bool any = false;
        while (true) {
            if (m_at == m_size && !Fill())
                return any || !line.empty();
            any = true;
            const char* start = m_buffer.data() + m_at;
            const char* end = m_buffer.data() + m_size;
            const char* stop = start;
            while (stop < end && *stop != '\n' && *stop != '\r')
                ++stop;
            line.append(start, stop);
            m_at = static_cast<size_t>(stop - m_buffer.data());
            if (stop == end)
                continue;  // the line goes on in the next piece
            const char c = *stop;
            ++m_at;
            if (c == '\r') {
                if (m_at == m_size)
                    Fill();
                if (m_at < m_size && m_buffer[m_at] == '\n')
                    ++m_at;
            }
            return true;
        }
    }
    // The first bytes, for the rule of the third character.
    bool Peek(std::string& head, size_t count)
    {
        if (m_at == m_size)
            Fill();
        head.assign(m_buffer.data() + m_at, std::min(count, m_size - m_at));
        return true;
    }
    void Skip(size_t count) { m_at = std::min(m_size, m_at + count); }
    bool failed() const { return std::ferror(m_file) != 0; }

private:
    bool Fill()
    {
        m_at = 0;
        m_size = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
        return m_size > 0;
    }
    FILE* m_file;
    std::vector<char> m_buffer;
    size_t m_at = 0;
    size_t m_size = 0;
};

struct FileCloser {
    void operator()(FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Skips what comes before the line that holds the third character; returns
// how many lines that was.
int SkipToStart(LineReader& reader)
{
    std::string head;
    reader.Peek(head, 2);
    const size_t newline = head.rfind('\n');
    if (newline == std::string::npos)
        return 0;
    reader.Skip(newline + 1);
    return static_cast<int>(std::count(head.begin(), head.begin() + static_cast<long>(newline) + 1, '\n'));
}

class FileSource : public PrintSource {
public:
    FileSource(FilePtr file, int lines, int sendable)
        : m_file(std::move(file)), m_reader(m_file.get()), m_lines(lines), m_sendable(sendable)
    {
        SkipToStart(m_reader);
    }
    bool Next(std::string& line) override
    {
        while (m_reader.Next(line))
            if (line.empty() || line[0] != ';')
                return true;
        return false;
    }
    int Lines() const override { return m_lines; }
    int Sendable() const override { return m_sendable; }

private:
    FilePtr m_file;
    LineReader m_reader;
    int m_lines;
    int m_sendable;
};

class TextSource : public PrintSource {
public:
    explicit TextSource(std::string text) : m_text(std::move(text))
    {
        m_start = Start();
        m_at = m_start;
        std::string line;
        while (Next(line)) {
            ++m_lines;
            if (!CleanLineText(line).empty())
                ++m_sendable;
        }
        m_at = m_start;
    }
    bool Next(std::string& line) override
    {
        while (m_at < m_text.size()) {
            // CR LF, LF and CR alone each end a line.
            size_t end = m_text.find_first_of("\r\n", m_at);
            if (end == std::string::npos)
                end = m_text.size();
            line.assign(m_text, m_at, end - m_at);
            m_at = end + (m_text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
            if (line.empty() || line[0] != ';')
                return true;
        }
        return false;
    }
    int Lines() const override { return m_lines; }
    int Sendable() const override { return m_sendable; }

private:
    // From the line that holds the character at position 2.
    size_t Start() const
    {
        const size_t at = std::min<size_t>(2, m_text.size());
        if (at == 0)
            return 0;
        const size_t newline = m_text.rfind('\n', at - 1);
        return newline == std::string::npos ? 0 : newline + 1;
    }
    std::string m_text;
    size_t m_start = 0;
    size_t m_at = 0;
    int m_lines = 0;
    int m_sendable = 0;
};

}  // namespace

std::unique_ptr<PrintSource> TextPrintSource(std::string text) { return std::make_unique<TextSource>(std::move(text)); }

std::unique_ptr<PrintSource> OpenPrintFile(const std::string& path, std::string& error, int* tooLongLine)
{
    error.clear();
    if (tooLongLine)
        *tooLongLine = 0;
    struct stat info {};
    // Only a plain file: a folder reads as nothing, a device never ends.
    FilePtr file(stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? std::fopen(path.c_str(), "rb") : nullptr);
    if (!file) {
        error = "Error reading file: " + path;
        return nullptr;
    }
    // One pass to count: progress needs the total before the first line goes.
    int lines = 0, sendable = 0, fileLine = 0;
    {
        LineReader reader(file.get());
        fileLine = SkipToStart(reader);
        std::string line;
        while (reader.Next(line)) {
            ++fileLine;
            if (line.size() > kLongestPrintLine) {
                if (tooLongLine)
                    *tooLongLine = fileLine;
                error = "Line " + std::to_string(fileLine) + " of " + path + " is longer than 64 KiB";
                return nullptr;
            }
            if (!line.empty() && line[0] == ';')
                continue;
            ++lines;
            if (!CleanLineText(line).empty())
                ++sendable;
        }
        if (reader.failed()) {
            error = "Error reading file: " + path;
            return nullptr;
        }
    }
    std::rewind(file.get());
    return std::make_unique<FileSource>(std::move(file), lines, sendable);
}
