/*
 * Loads an XML file whole before parsing it, and saves the tree by writing its text atomically.
 * The file constructor starts from the empty document, so a failed read still leaves a usable
 * root. Flags tell a missing file from an unreadable one.
 */
#include "xml/XmlDocument.h"

#include <cerrno>
#include <cstdio>

#include "common/AtomicFile.h"
#include "common/RegularFile.h"

namespace {

enum class ReadResult { Read, Missing, Unreadable };

ReadResult ReadWholeFile(const std::string& fileName, std::string& text)
{
    std::FILE* file = OpenRegularFile(fileName);
    // errno is read at once, before another call can change it.
    if (file == nullptr) return errno == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    bool ok = !std::ferror(file);
    std::fclose(file);
    // After a read error the part already read is dropped, so half a file is not parsed.
    if (!ok) text.clear();
    return ok ? ReadResult::Read : ReadResult::Unreadable;
}

}  // namespace

XmlDocument::XmlDocument() : m_root(std::make_unique<XmlElement>("root")) {}

XmlDocument::XmlDocument(const std::string& fileName) : XmlDocument()
{
    m_fileName = fileName;
    std::string text;
    ReadResult result = ReadWholeFile(fileName, text);
    m_fileUnreadable = result == ReadResult::Unreadable;
    if (result != ReadResult::Read) return;
    m_fileRead = true;
    Parse(text);
}

XmlDocument XmlDocument::FromText(std::string_view text, const std::string& fileName)
{
    XmlDocument document;
    document.m_fileName = fileName;
    document.m_fileRead = true;
    document.Parse(text);
    return document;
}

bool XmlDocument::Save()
{
    return WriteFileAtomically(m_fileName, ToText());
}
