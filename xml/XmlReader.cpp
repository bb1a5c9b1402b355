// Reading XML text into the tree.
//
// An element's end tag is found by depth, not by name: after a start tag, every
// further start tag that does not end in "/>" opens a level and every "</" tag
// closes one; the end tag that closes the first level is the match. Comments,
// "<?" items and CDATA sections are skipped, and '>' inside double quotes does
// not end a tag. An element without an end tag (error 2) takes the rest of
// its parent, so a truncated file keeps what comes before the cut. All matches are found in one pass over the text up front, so
// reading stays linear however deep the file nests; the tree itself is built
// no deeper than XmlDocument::MaxDepth.

#include <algorithm>
#include <string_view>
#include <vector>

#include "xml/XmlDocument.h"

namespace {

constexpr size_t npos = std::string_view::npos;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text)
{
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b])) ++b;
    while (e > b && IsSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

bool StartsWith(std::string_view text, size_t at, std::string_view prefix)
{
    return text.compare(at, prefix.size(), prefix) == 0;
}

}  // namespace

class XmlReader {
public:
    XmlReader(XmlDocument& document, std::string_view text) : m_doc(document), m_text(text) {}

    void Read();

private:
    // What starts at a '<'.
    enum class Markup { Comment, Instruction, CData, EndTag, Tag };
    Markup KindAt(size_t lt) const;
    // Index just past a comment, "<?" item or CDATA section at lt; npos when it never ends.
    size_t SkipSpecial(Markup kind, size_t lt) const;
    // Index of the '>' that ends the tag at lt, ignoring '>' inside double quotes.
    size_t TagEnd(size_t lt) const;
    bool IsEmptyElementTag(size_t lt, size_t gt) const { return gt > lt + 1 && m_text[gt - 1] == '/'; }

    void MatchEndTags(size_t from);
    size_t MatchingEndTag(size_t lt) const;

    // Name and attributes of the tag from lt to gt, kept as they stand.
    std::string TagName(size_t lt, size_t gt) const;
    void ReadAttributes(XmlElement& element, size_t lt, size_t gt) const;
    XmlElement* ReadElementTag(XmlElement& parent, size_t lt, size_t gt) const;
    // Reads the inside of `element` between begin and end. False when reading
    // must stop (an end tag missing or too deep).
    bool ReadInside(XmlElement& element, size_t begin, size_t end, int depth);
    // Comments outside the root, between from and to.
    void ReadHeaderComments(size_t from, size_t to, bool afterRoot);

    XmlDocument& m_doc;
    std::string_view m_text;
    // Start tags that open a level, in text order, and their end tags (npos: none).
    std::vector<size_t> m_openTags;
    std::vector<size_t> m_endTags;
};

XmlReader::Markup XmlReader::KindAt(size_t lt) const
{
    if (StartsWith(m_text, lt, "<!--")) return Markup::Comment;
    if (StartsWith(m_text, lt, "<![CDATA[")) return Markup::CData;
    if (StartsWith(m_text, lt, "<?")) return Markup::Instruction;
    if (StartsWith(m_text, lt, "</")) return Markup::EndTag;
    return Markup::Tag;
}

size_t XmlReader::SkipSpecial(Markup kind, size_t lt) const
{
    std::string_view close = kind == Markup::Comment ? "-->" : kind == Markup::CData ? "]]>" : ">";
    size_t openLength = kind == Markup::Comment ? 4 : kind == Markup::CData ? 9 : 2;
    size_t end = m_text.find(close, lt + openLength);
    return end == npos ? npos : end + close.size();
}

size_t XmlReader::TagEnd(size_t lt) const
{
    bool quoted = false;
    for (size_t i = lt + 1; i < m_text.size(); ++i) {
        char c = m_text[i];
        if (c == '"') quoted = !quoted;
        else if (c == '>' && !quoted) return i;
    }
    return npos;
}

void XmlReader::MatchEndTags(size_t from)
{
    std::vector<size_t> open;  // indices into m_openTags
    size_t pos = from;
    while ((pos = m_text.find('<', pos)) != npos) {
        Markup kind = KindAt(pos);
        if (kind == Markup::Comment || kind == Markup::Instruction || kind == Markup::CData) {
            pos = SkipSpecial(kind, pos);
            if (pos == npos) return;
            continue;
        }
        size_t gt = TagEnd(pos);
        if (gt == npos) return;
        if (kind == Markup::EndTag) {
            if (!open.empty()) {
                m_endTags[open.back()] = pos;
                open.pop_back();
            }
        } else if (!IsEmptyElementTag(pos, gt)) {
            open.push_back(m_openTags.size());
            m_openTags.push_back(pos);
            m_endTags.push_back(npos);
        }
        pos = gt + 1;
    }
}

size_t XmlReader::MatchingEndTag(size_t lt) const
{
    auto it = std::lower_bound(m_openTags.begin(), m_openTags.end(), lt);
    if (it == m_openTags.end() || *it != lt) return npos;
    return m_endTags[it - m_openTags.begin()];
}

// A tag's name ends at a blank, a quote, '/' or '>'. Line breaks count as
// blanks, so hand-edited files that put attributes on their own lines read.
constexpr const char* NameEnd = "\t\r\n \"/>";

std::string XmlReader::TagName(size_t lt, size_t gt) const
{
    std::string_view tag = m_text.substr(lt + 1, gt - lt - 1);
    return std::string(tag.substr(0, std::min(tag.size(), tag.find_first_of(NameEnd))));
}

void XmlReader::ReadAttributes(XmlElement& element, size_t lt, size_t gt) const
{
    std::string_view tag = m_text.substr(lt + 1, gt - lt - 1);
    size_t i = std::min(tag.size(), tag.find_first_of(NameEnd));
    while (true) {
        while (i < tag.size() && IsSpace(tag[i])) ++i;
        if (i >= tag.size() || tag[i] == '/') break;
        size_t eq = tag.find('=', i);
        if (eq == npos) break;
        size_t open = tag.find('"', eq + 1);
        if (open == npos) break;
        size_t close = tag.find('"', open + 1);
        if (close == npos) break;
        // Single quotes are not recognised: such a value takes the next
        // double-quoted text, or ends the attribute list when there is none.
        element.AddEscapedAttribute(std::string(tag.substr(i, eq - i)),
                                    std::string(tag.substr(open + 1, close - open - 1)));
        i = close + 1;
    }
}

XmlElement* XmlReader::ReadElementTag(XmlElement& parent, size_t lt, size_t gt) const
{
    XmlElement* element = parent.AddEscapedElement(TagName(lt, gt));
    ReadAttributes(*element, lt, gt);
    return element;
}

bool XmlReader::ReadInside(XmlElement& element, size_t begin, size_t end, int depth)
{
    size_t pos = begin;
    while (pos < end) {
        size_t lt = std::min(end, m_text.find('<', pos));
        std::string_view text = Trim(m_text.substr(pos, lt - pos));
        if (!text.empty()) element.AddContent(std::string(text));
        if (lt >= end) break;

        Markup kind = KindAt(lt);
        if (kind == Markup::EndTag) break;  // ends the current element
        if (kind != Markup::Tag) {
            size_t after = SkipSpecial(kind, lt);
            if (after == npos || after > end) return true;  // never ends: the rest stays unread
            if (kind == Markup::Comment)
                element.AddComment(std::string(m_text.substr(lt + 4, after - 3 - lt - 4)));
            else if (kind == Markup::CData)
                element.AddCData(std::string(m_text.substr(lt + 9, after - 3 - lt - 9)));
            else  // "<?...>" kept as a comment holding what stands between '<' and '>'
                element.AddComment(std::string(m_text.substr(lt + 1, after - 1 - lt - 1)));
            pos = after;
            continue;
        }

        size_t gt = TagEnd(lt);
        if (gt == npos || gt >= end) {
            m_doc.m_error = XmlDocument::MissingEndTag;
            return false;
        }
        if (depth + 1 > XmlDocument::MaxDepth) {
            m_doc.m_error = XmlDocument::MissingEndTag;
            return false;
        }
        if (IsEmptyElementTag(lt, gt)) {
            ReadElementTag(element, lt, gt);
            pos = gt + 1;
            continue;
        }
        XmlElement* child = ReadElementTag(element, lt, gt);
        size_t endTag = MatchingEndTag(lt);
        if (endTag == npos || endTag >= end) {
            // No end tag: the element takes the rest of its parent, so a
            // truncated file still yields everything before the cut.
            m_doc.m_error = XmlDocument::MissingEndTag;
            return ReadInside(*child, gt + 1, end, depth + 1);
        }
        if (!ReadInside(*child, gt + 1, endTag, depth + 1)) return false;
        pos = TagEnd(endTag) + 1;  // the matching pass saw this '>'
    }
    return true;
}

void XmlReader::ReadHeaderComments(size_t from, size_t to, bool afterRoot)
{
    size_t pos = from;
    while ((pos = m_text.find('<', pos)) != npos && pos < to) {
        Markup kind = KindAt(pos);
        if (kind == Markup::Comment || kind == Markup::Instruction || kind == Markup::CData) {
            size_t after = SkipSpecial(kind, pos);
            if (after == npos) return;
            if (kind == Markup::Comment)
                m_doc.AddHeaderComment(std::string(m_text.substr(pos + 4, after - 3 - pos - 4)), afterRoot);
            pos = after;
        } else {
            if (kind == Markup::Tag && !afterRoot) return;
            size_t gt = TagEnd(pos);  // a stray end tag, or anything after the root
            if (gt == npos) return;
            pos = gt + 1;
        }
    }
}

void XmlReader::Read()
{
    size_t headerEnd = m_text.find("?>");
    size_t bodyStart = 0;
    if (headerEnd == npos) {
        m_doc.m_header = "\xEF\xBB\xBF" + std::string(XmlDocument::DefaultDeclaration);
        m_doc.m_error = XmlDocument::NoDeclarationOrElement;
    } else {
        bodyStart = headerEnd + 2;
        m_doc.m_header = std::string(m_text.substr(0, bodyStart));
    }

    // The root is the first start tag; comments before it belong to the header.
    size_t lt = bodyStart;
    while ((lt = m_text.find('<', lt)) != npos) {
        Markup kind = KindAt(lt);
        if (kind == Markup::Tag) break;
        size_t after = kind == Markup::EndTag ? TagEnd(lt) : SkipSpecial(kind, lt);
        if (after == npos) { lt = npos; break; }
        lt = after;
    }
    size_t gt = lt == npos ? npos : TagEnd(lt);
    if (gt == npos) {
        ReadHeaderComments(bodyStart, m_text.size(), false);
        m_doc.m_error = XmlDocument::NoDeclarationOrElement;
        return;
    }
    ReadHeaderComments(bodyStart, lt, false);

    XmlElement& root = *m_doc.m_root;
    root.SetEscapedName(TagName(lt, gt));
    ReadAttributes(root, lt, gt);
    if (IsEmptyElementTag(lt, gt)) {
        ReadHeaderComments(gt + 1, m_text.size(), true);
        return;
    }
    MatchEndTags(lt);
    size_t endTag = MatchingEndTag(lt);
    if (endTag == npos) {
        m_doc.m_error = XmlDocument::MissingEndTag;
        ReadInside(root, gt + 1, m_text.size(), 0);
        return;
    }
    if (ReadInside(root, gt + 1, endTag, 0))
        ReadHeaderComments(TagEnd(endTag) + 1, m_text.size(), true);
}

void XmlDocument::Parse(std::string_view text)
{
    XmlReader(*this, text).Read();
}
