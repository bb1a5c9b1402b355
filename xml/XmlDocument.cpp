#include "xml/XmlDocument.h"

#include <cstdio>

#include "common/AtomicFile.h"

namespace {

// False when the file is missing or cannot be read (a folder, no permission).
bool ReadWholeFile(const std::string& fileName, std::string& text)
{
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (file == nullptr) return false;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

}  // namespace

XmlDocument::XmlDocument() : m_root(std::make_unique<XmlElement>("root")) {}

XmlDocument::XmlDocument(const std::string& fileName) : XmlDocument()
{
    m_fileName = fileName;
    std::string text;
    if (!ReadWholeFile(fileName, text)) return;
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
