#pragma once
#include <cstdio>
#include <string>
#include <string_view>

// Writes a file under a temporary name in the same folder and renames it over
// the real name only when everything was written, so a failed save never leaves
// a half file and never destroys the old one.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();  // abandons an uncommitted file
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False when the temporary file cannot be created (missing or read-only folder).
    bool Open(const std::string& path);
    // False once any write has failed; later writes do nothing.
    bool Write(std::string_view data);
    // Flushes, closes and renames. False (and the old file untouched) on any error.
    bool Commit();
    void Abandon();

    bool HasError() const { return m_error; }
    const std::string& TemporaryPath() const { return m_tempPath; }

private:
    std::FILE* m_file = nullptr;
    std::string m_path;
    std::string m_tempPath;
    bool m_error = false;
};

// Whole-file convenience: true when path now holds exactly data.
bool WriteFileAtomically(const std::string& path, std::string_view data);
