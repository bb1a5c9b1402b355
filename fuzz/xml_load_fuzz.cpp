// Feeds arbitrary bytes to the XML reader and uses the result the way the
// settings and project files do: find elements and attributes, read values,
// write the document back and read that again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "xml/XmlDocument.h"
#include "xml/XmlEscape.h"

namespace {

void Walk(XmlElement& element, int depth)
{
    for (const auto& attribute : element.Attributes()) {
        (void)attribute->GetName();
        (void)attribute->GetText();
        (void)attribute->GetInt();
        (void)attribute->GetFloat();
    }
    for (const auto& child : element.Children()) {
        if (child->Parent() != &element) __builtin_trap();
        Walk(*child, depth + 1);
    }
    if (depth > XmlDocument::MaxDepth) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    XmlDocument document = XmlDocument::FromText(text);
    if (document.ErrorCode() < 0 || document.ErrorCode() > 2) __builtin_trap();
    Walk(*document.Root(), 0);

    XmlElement* settings = document.Root()->FindElement("ProcessController");
    XmlAttribute* attribute = settings->FindAttribute("LayerThickness", true, "0.4");
    attribute->SetFloat(attribute->GetFloat());

    const std::string written = document.ToText();
    XmlDocument again = XmlDocument::FromText(written);
    Walk(*again.Root(), 0);
    // Names and values are written back as they were read, so garbage may read
    // differently the second time; it must still read without harm.

    (void)XmlUnescape(XmlEscape(text));
    return 0;
}
