#include "common/AtomicFile.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The process's file-creation mask. The kernel only tells it by setting a new
// one, so it is read once, at the first save, and kept.
mode_t CreationMask()
{
    static const mode_t mask = [] {
        const mode_t m = umask(0);
        umask(m);
        return m;
    }();
    return mask;
}
}  // namespace

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

bool AtomicFileWriter::Open(const std::string& path)
{
    Abandon();
    m_path = path;
    m_error = false;
    std::string pattern = path + ".tmp-XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return false;
    // mkstemp makes the file private; give it the mode a plain fopen would.
    fchmod(fd, 0666 & ~CreationMask());
    m_file = fdopen(fd, "wb");
    if (m_file == nullptr) {
        close(fd);
        unlink(pattern.c_str());
        return false;
    }
    m_tempPath = pattern;
    return true;
}

bool AtomicFileWriter::Write(std::string_view data)
{
    if (m_file == nullptr || m_error)
        return false;
    if (!data.empty() && std::fwrite(data.data(), 1, data.size(), m_file) != data.size())
        m_error = true;
    return !m_error;
}

bool AtomicFileWriter::Commit()
{
    if (m_file == nullptr)
        return false;
    bool ok = !m_error && std::fflush(m_file) == 0 && fsync(fileno(m_file)) == 0;
    ok = (std::fclose(m_file) == 0) && ok;
    m_file = nullptr;
    if (ok)
        ok = std::rename(m_tempPath.c_str(), m_path.c_str()) == 0;
    if (!ok) {
        m_error = true;
        unlink(m_tempPath.c_str());
    }
    m_tempPath.clear();
    return ok;
}

void AtomicFileWriter::Abandon()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_tempPath.empty()) {
        unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

bool WriteFileAtomically(const std::string& path, std::string_view data)
{
    AtomicFileWriter writer;
    return writer.Open(path) && writer.Write(data) && writer.Commit();
}
