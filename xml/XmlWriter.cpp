// Writing the tree: one element or item per line, children indented one unit
// deeper than their parent, CR LF line ends.

#include <string>

#include "xml/XmlDocument.h"

namespace {

// Builds the whole document in one string that ToText owns and the helpers append to. ToText
// writes the declaration and the comments outside the root, and AppendElement recurses through the
// tree between them. Before each child it calls AppendItemsUpTo, which merges comments, texts and
// sections back in by their stored positions. Names, values and texts go out as the tree returns
// them; no escaping happens here.
constexpr const char* LineEnd = "\r\n";

void AppendIndent(std::string& out, const XmlElement& element, int depth)
{
    for (int i = 0; i < depth; ++i) out += element.Indent();
}

// Comments, texts and sections standing before child number `limit` that were
// not yet written; `next` tracks how far each list got.
struct PendingItems {
    size_t comment = 0, content = 0, section = 0;
};

// Each loop stops at the first position above `limit`, so every list must be in ascending position
// order. Items sharing a position come out as comments, then texts, then sections.
void AppendItemsUpTo(std::string& out, const XmlElement& element, int depth, size_t limit,
                     PendingItems& next)
{
    for (; next.comment < element.Comments().size() && element.Comments()[next.comment].position <= limit; ++next.comment) {
        AppendIndent(out, element, depth);
        out += "<!--" + element.Comments()[next.comment].text + "-->" + LineEnd;
    }
    for (; next.content < element.Contents().size() && element.Contents()[next.content].position <= limit; ++next.content) {
        AppendIndent(out, element, depth);
        // The added indent and line end vanish on reading, since ReadInside trims texts.
        out += element.Contents()[next.content].text + LineEnd;
    }
    for (; next.section < element.Sections().size() && element.Sections()[next.section].position <= limit; ++next.section) {
        AppendIndent(out, element, depth);
        out += "<![CDATA[" + element.Sections()[next.section].text + "]]>" + LineEnd;
    }
}

void AppendElement(std::string& out, const XmlElement& element, int depth)
{
    AppendIndent(out, element, depth);
    out += '<';
    out += element.EscapedName();
    for (const auto& attribute : element.Attributes()) {
        out += ' ';
        out += attribute->EscapedName();
        out += "=\"";
        out += attribute->EscapedValue();
        out += '"';
    }
    // An element holding only a comment still needs an end tag.
    if (element.Children().empty() && element.Contents().empty() && element.Comments().empty()
        && element.Sections().empty()) {
        out += "/>";
        out += LineEnd;
        return;
    }
    out += '>';
    out += LineEnd;
    // Shared by all calls for this element, so no item is written twice.
    PendingItems next;
    const auto& children = element.Children();
    for (size_t i = 0; i < children.size(); ++i) {
        AppendItemsUpTo(out, element, depth + 1, i, next);
        AppendElement(out, *children[i], depth + 1);
    }
    // Flushes what follows the last child: with two children, position 2 exceeds the last limit,
    // 1.
    AppendItemsUpTo(out, element, depth + 1, SIZE_MAX, next);
    AppendIndent(out, element, depth);
    out += "</";
    out += element.EscapedName();
    out += '>';
    out += LineEnd;
}

}  // namespace

std::string XmlDocument::ToText() const
{
    std::string out = DefaultDeclaration;
    out += LineEnd;
    // One list holds both groups, hence two passes around the root.
    for (const auto& comment : m_headerComments)
        if (!comment.afterRoot) out += "<!--" + comment.text + "-->" + LineEnd;
    AppendElement(out, *m_root, 0);
    for (const auto& comment : m_headerComments)
        if (comment.afterRoot) out += "<!--" + comment.text + "-->" + LineEnd;
    return out;
}
