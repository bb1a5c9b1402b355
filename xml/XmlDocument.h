#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/XmlElement.h"

// An XML file as a tree, read whole and written back in a fixed layout (tab
// indentation, CR LF line ends).
class XmlDocument {
public:
    enum Error { NoError = 0, NoDeclarationOrElement = 1, MissingEndTag = 2 };

    static constexpr const char* DefaultDeclaration =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";
    // Deeper elements are not read (MissingEndTag); keeps hostile files from
    // exhausting the stack.
    static constexpr int MaxDepth = 256;

    // An empty document: the default declaration and a root named "root".
    XmlDocument();
    // Loads the file; a missing or unreadable one gives the empty document
    // (which Save() then creates under this name).
    explicit XmlDocument(const std::string& fileName);
    // Reads a document from text; fileName is where Save() writes.
    static XmlDocument FromText(std::string_view text, const std::string& fileName = std::string());

    XmlDocument(XmlDocument&&) = default;
    XmlDocument& operator=(XmlDocument&&) = default;

    XmlElement* Root() { return m_root.get(); }
    const XmlElement* Root() const { return m_root.get(); }
    int ErrorCode() const { return m_error; }
    bool FileWasRead() const { return m_fileRead; }
    // The file is there but could not be read (no permission, a folder, a link loop).
    bool FileUnreadable() const { return m_fileUnreadable; }
    const std::string& FileName() const { return m_fileName; }
    void SetFileName(const std::string& fileName) { m_fileName = fileName; }
    const std::string& Header() const { return m_header; }

    struct HeaderComment {
        std::string text;
        bool afterRoot;
    };
    const std::vector<HeaderComment>& HeaderComments() const { return m_headerComments; }
    void AddHeaderComment(const std::string& text, bool afterRoot) { m_headerComments.push_back({text, afterRoot}); }

    // The whole file as Save() writes it, with the default declaration.
    std::string ToText() const;
    // Replaces the file it was loaded from with ToText(), through a temporary
    // file; false (and the old file untouched) when it cannot be written.
    bool Save();

private:
    friend class XmlReader;
    void Parse(std::string_view text);

    std::string m_header = DefaultDeclaration;
    std::vector<HeaderComment> m_headerComments;
    std::unique_ptr<XmlElement> m_root;
    std::string m_fileName;
    int m_error = NoError;
    bool m_fileRead = false;
    bool m_fileUnreadable = false;
};
