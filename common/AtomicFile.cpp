#include "common/AtomicFile.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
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

std::string FolderPart(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NamePart(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where writing `path` really lands: the folder made absolute and every
// symbolic link of the name followed. `descriptor` is set for names in /proc
// (/dev/stdout and /dev/fd/N lead there): they stand for open files, which
// are written as they are and never replaced.
std::string FollowLinks(std::string path, bool& descriptor)
{
    descriptor = false;
    for (int hop = 0; hop < 40; ++hop) {
        char folder[PATH_MAX];
        if (realpath(FolderPart(path).c_str(), folder) == nullptr)
            return path;  // a missing folder: creating the file will say so
        const std::string name = NamePart(path);
        path = std::string(folder) + (folder[1] == '\0' ? "" : "/") + name;
        if (path.compare(0, 6, "/proc/") == 0) {
            descriptor = true;
            return path;
        }
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0)
            return path;
        target[n] = '\0';
        path = target[0] == '/' ? std::string(target) : std::string(folder) + "/" + target;
    }
    return path;  // a loop of links: creating the file will fail with ELOOP
}
// A temporary file of ours left by a run that was killed before it renamed
// it. One written to just now may belong to a save still under way.
constexpr time_t kStaleSeconds = 60;

bool IsTemporaryName(const std::string& name, const std::string& target)
{
    const std::string stem = target + ".tmp-";
    if (name.size() != stem.size() + 6 || name.compare(0, stem.size(), stem) != 0)
        return false;
    for (size_t i = stem.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// Removes what earlier saves of `target` (a full path) left behind: regular
// files of this user named as Open names them, untouched for a minute.
void RemoveStaleTemporaries(const std::string& target)
{
    const std::string folder = FolderPart(target);
    const std::string name = NamePart(target);
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return;
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(listing)) {
        if (!IsTemporaryName(entry->d_name, name))
            continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            now - st.st_mtime > kStaleSeconds)
            unlink(path.c_str());
    }
    closedir(listing);
}
}  // namespace

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

bool AtomicFileWriter::Fail(int error)
{
    if (!m_error)
        m_errno = error != 0 ? error : EIO;
    m_error = true;
    return false;
}

bool AtomicFileWriter::Open(const std::string& path)
{
    Abandon();
    m_error = false;
    m_errno = 0;
    m_direct = false;
    bool descriptor = false;
    m_target = FollowLinks(path, descriptor);

    struct stat existing;
    const bool exists = stat(m_target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return Fail(EISDIR);
    if (descriptor || (exists && !S_ISREG(existing.st_mode))) {
        // Appending keeps what a shell's ">>" put before us; after ">" the
        // file is empty and the text starts at its beginning.
        const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (descriptor ? O_APPEND : 0);
        const int fd = open(m_target.c_str(), flags);
        if (fd < 0)
            return Fail(errno);
        m_file = fdopen(fd, "wb");
        if (m_file == nullptr) {
            const int error = errno;
            close(fd);
            return Fail(error);
        }
        m_direct = true;
        return true;
    }

    std::string pattern = m_target + ".tmp-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return Fail(errno);
    // mkstemp makes the file private: give it the mode of the file it
    // replaces, or the one a plain fopen would.
    if (exists) {
        fchmod(fd, existing.st_mode & 07777);
        if (fchown(fd, existing.st_uid, existing.st_gid) != 0) {
            // Only root may give a file away; the new file stays ours.
        }
    } else {
        fchmod(fd, 0666 & ~CreationMask());
    }
    m_file = fdopen(fd, "wb");
    if (m_file == nullptr) {
        const int error = errno;
        close(fd);
        unlink(pattern.c_str());
        return Fail(error);
    }
    m_tempPath = pattern;
    return true;
}

bool AtomicFileWriter::Write(std::string_view data)
{
    if (m_file == nullptr || m_error)
        return false;
    if (!data.empty() && std::fwrite(data.data(), 1, data.size(), m_file) != data.size())
        return Fail(errno);
    return true;
}

bool AtomicFileWriter::Commit()
{
    if (m_file == nullptr)
        return false;
    if (!m_error && std::fflush(m_file) != 0)
        Fail(errno);
    // Devices and pipes cannot be synced; their data is out once flushed.
    if (!m_error && !m_direct && fsync(fileno(m_file)) != 0)
        Fail(errno);
    if (std::fclose(m_file) != 0)
        Fail(errno);
    m_file = nullptr;
    if (!m_error && !m_direct && std::rename(m_tempPath.c_str(), m_target.c_str()) != 0)
        Fail(errno);
    if (m_error && !m_tempPath.empty())
        unlink(m_tempPath.c_str());
    if (!m_error && !m_direct)
        RemoveStaleTemporaries(m_target);
    m_tempPath.clear();
    return !m_error;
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
    if (writer.Open(path) && writer.Write(data) && writer.Commit())
        return true;
    errno = writer.Error();
    return false;
}
