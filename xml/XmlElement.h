#pragma once
#include <memory>
#include <string>
#include <vector>

class XmlElement;

// One attribute. Name and value are stored escaped, as they stand in the file.
class XmlAttribute {
public:
    XmlAttribute(XmlElement* element, std::string escapedName, std::string escapedValue);

    std::string GetName() const;   // unescaped
    std::string GetText() const;   // unescaped value
    int GetInt() const;            // leading decimal integer of the value, 0 if none
    float GetFloat() const;        // leading decimal number of the value, 0 if none

    void SetText(const std::string& text);
    void SetInt(int value);        // "%i"
    void SetFloat(double value);   // "%f", six decimals

    const std::string& EscapedName() const { return m_name; }
    const std::string& EscapedValue() const { return m_value; }
    XmlElement* Element() const { return m_element; }

private:
    XmlElement* m_element;
    std::string m_name;
    std::string m_value;
};

// A text content, comment or character-data section, and where it stands among
// the element's children: the number of child elements before it.
struct XmlItem {
    std::string text;  // as it stands in the file
    size_t position = 0;
};
using XmlText = XmlItem;
using XmlComment = XmlItem;
using XmlCData = XmlItem;

class XmlElement {
public:
    explicit XmlElement(const std::string& name, XmlElement* parent = nullptr);
    XmlElement(const XmlElement&) = delete;
    XmlElement& operator=(const XmlElement&) = delete;

    std::string GetName() const;  // unescaped
    const std::string& EscapedName() const { return m_name; }
    void SetName(const std::string& name);
    XmlElement* Parent() const { return m_parent; }

    // The first child named `name` (exact, case counts); appended when missing.
    XmlElement* FindElement(const std::string& name);
    // The first child named `name`, or null; never creates.
    XmlElement* FindExistingElement(const std::string& name) const;
    // The first attribute named `name`; when missing and `create` is set, one
    // with `defaultText` as its value is appended, otherwise null.
    XmlAttribute* FindAttribute(const std::string& name, bool create = false,
                                const std::string& defaultText = std::string());

    XmlElement* AddElement(const std::string& name);
    XmlAttribute* AddAttribute(const std::string& name, const std::string& value);
    void AddContent(const std::string& text) { m_contents.push_back({text, m_children.size()}); }
    void AddComment(const std::string& text) { m_comments.push_back({text, m_children.size()}); }
    void AddCData(const std::string& text) { m_sections.push_back({text, m_children.size()}); }

    // Indentation of the children when written: one tab by default, or `spaces` blanks.
    void SetIndentSpaces(int spaces) { m_indent.assign(spaces > 0 ? spaces : 0, ' '); }
    const std::string& Indent() const { return m_indent; }

    const std::vector<std::unique_ptr<XmlElement>>& Children() const { return m_children; }
    const std::vector<std::unique_ptr<XmlAttribute>>& Attributes() const { return m_attributes; }
    const std::vector<XmlText>& Contents() const { return m_contents; }
    const std::vector<XmlComment>& Comments() const { return m_comments; }
    const std::vector<XmlCData>& Sections() const { return m_sections; }

    // Used by the reader, which keeps names and values as they stand.
    XmlElement* AddEscapedElement(std::string escapedName);
    void SetEscapedName(std::string escapedName) { m_name = std::move(escapedName); }
    void AddEscapedAttribute(std::string escapedName, std::string escapedValue);

private:
    std::string m_name;
    XmlElement* m_parent;
    std::string m_indent = "\t";
    // Held through pointers so that what Find* returns stays valid as more is added.
    std::vector<std::unique_ptr<XmlAttribute>> m_attributes;
    std::vector<std::unique_ptr<XmlElement>> m_children;
    std::vector<XmlText> m_contents;
    std::vector<XmlComment> m_comments;
    std::vector<XmlCData> m_sections;
};
