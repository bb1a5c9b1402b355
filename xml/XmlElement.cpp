/*
 * Keeps a tree of elements whose names and values are stored escaped: setters escape, getters
 * unescape, and lookups compare against the plain name. The plain Add methods escape their
 * arguments and pass them to the AddEscaped ones, which do the storing. Setting the text x<y thus
 * stores x&lt;y, and GetText() gives x<y again.
 */
#include "xml/XmlElement.h"

#include "common/NumberFormat.h"
#include "xml/XmlEscape.h"
#include "xml/XmlNumbers.h"

namespace {

// Attribute names lose trailing blanks: `key ="v"` is the attribute "key".
std::string TrimTrailingBlanks(std::string name)
{
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r'
                             || name.back() == '\n'))
        name.pop_back();
    return name;
}

}  // namespace

XmlAttribute::XmlAttribute(XmlElement* element, std::string escapedName, std::string escapedValue)
    : m_element(element), m_name(TrimTrailingBlanks(std::move(escapedName))),
      m_value(std::move(escapedValue))
{
}

std::string XmlAttribute::GetName() const { return XmlUnescape(m_name); }
std::string XmlAttribute::GetText() const { return XmlUnescape(m_value); }
int XmlAttribute::GetInt() const { return XmlLeadingInt(XmlUnescape(m_value)); }
float XmlAttribute::GetFloat() const { return XmlLeadingFloat(XmlUnescape(m_value)); }

void XmlAttribute::SetText(const std::string& text) { m_value = XmlEscape(text); }
// Digits and a minus sign need no escaping.
void XmlAttribute::SetInt(int value) { m_value = std::to_string(value); }
void XmlAttribute::SetFloat(double value) { m_value = FormatFixed(value); }

XmlElement::XmlElement(const std::string& name, XmlElement* parent)
    : m_name(XmlEscape(name)), m_parent(parent)
{
}

std::string XmlElement::GetName() const { return XmlUnescape(m_name); }
void XmlElement::SetName(const std::string& name) { m_name = XmlEscape(name); }

// With several children of one name only the first is found; the others are reached through
// Children().
XmlElement* XmlElement::FindExistingElement(const std::string& name) const
{
    for (const auto& child : m_children)
        if (XmlUnescapedEquals(child->m_name, name)) return child.get();
    return nullptr;
}

XmlElement* XmlElement::FindElement(const std::string& name)
{
    if (XmlElement* found = FindExistingElement(name)) return found;
    return AddElement(name);
}

// An attribute that exists is returned with its own value, and defaultText is then ignored.
XmlAttribute* XmlElement::FindAttribute(const std::string& name, bool create,
                                        const std::string& defaultText)
{
    for (const auto& attribute : m_attributes)
        if (XmlUnescapedEquals(attribute->EscapedName(), name)) return attribute.get();
    return create ? AddAttribute(name, defaultText) : nullptr;
}

XmlElement* XmlElement::AddElement(const std::string& name)
{
    return AddEscapedElement(XmlEscape(name));
}

XmlAttribute* XmlElement::AddAttribute(const std::string& name, const std::string& value)
{
    AddEscapedAttribute(XmlEscape(name), XmlEscape(value));
    return m_attributes.back().get();
}

XmlElement* XmlElement::AddEscapedElement(std::string escapedName)
{
    // Created without a name, since the constructor would escape it a second time and turn &amp;
    // into &amp;amp;.
    auto child = std::make_unique<XmlElement>(std::string(), this);
    child->m_name = std::move(escapedName);
    // The indent is copied now; changing the parent's later does not reach children it already
    // has.
    child->m_indent = m_indent;
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

void XmlElement::AddEscapedAttribute(std::string escapedName, std::string escapedValue)
{
    m_attributes.push_back(
        std::make_unique<XmlAttribute>(this, std::move(escapedName), std::move(escapedValue)));
}
