#pragma once
#include <cstdio>
#include <string>
#include <string_view>

// Writes a file under a temporary name in the same folder and renames it over
// the real name only when everything was written, so a failed save never leaves
// a half file and never destroys the old one.
//
// A symbolic link is followed: its target is replaced and the link stays. An
// existing file keeps its permission bits. What is not a regular file (a
// device such as /dev/null, a pipe, an open descriptor such as /dev/stdout)
// cannot be replaced and is written directly.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();  // abandons an uncommitted file
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False when the file cannot be created (missing or read-only folder, a
    // folder of that name); Error() tells why.
    bool Open(const std::string& path);
    // False once any write has failed; later writes do nothing.
    bool Write(std::string_view data);
    // Flushes, closes and renames. False (and the old file untouched) on any error.
    bool Commit();
    void Abandon();

    bool HasError() const { return m_error; }
    // The errno of the first failure, 0 while there was none.
    int Error() const { return m_errno; }
    const std::string& TemporaryPath() const { return m_tempPath; }

private:
    bool Fail(int error);

    std::FILE* m_file = nullptr;
    std::string m_target;  // the file that is replaced, links followed
    std::string m_tempPath;
    bool m_direct = false;
    bool m_error = false;
    int m_errno = 0;
};

// Whole-file convenience: true when path now holds exactly data; else false
// with errno telling why.
bool WriteFileAtomically(const std::string& path, std::string_view data);
