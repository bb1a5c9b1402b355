/*
 * Checks how XML text becomes a tree of elements and how the tree is searched, changed and written
 * back. The file tests go through a scratch folder; the others parse a string or start from an
 * empty document. Written output is mostly compared as complete text, so line ends, indentation
 * and the leading declaration are part of what is fixed here. Error code 0 means a clean read, 1 a
 * missing declaration or root, and 2 an element that was cut off, left open or nested too deeply.
 * Element pointers come from the document, so each test keeps it alive while using them.
 */
#include <gtest/gtest.h>

#include <string>

#include "XmlTestFiles.h"
#include "xml/XmlDocument.h"

namespace {

// Written in front of every document tested here, even one that was read with a shorter
// declaration. Lines end in CR LF whatever the input used.
const std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n";

XmlDocument Read(const std::string& text) { return XmlDocument::FromText(text); }

}  // namespace

using XmlDocumentFile = XmlScratchFolder;

TEST_F(XmlDocumentFile, MissingFileSavesAsDeclarationAndEmptyRoot)
{
    // A path without a file is no error at this point: the document starts with an empty element
    // called "root", and Save creates the file.
    XmlDocument document(Path("new.xml"));
    EXPECT_FALSE(document.FileWasRead());
    EXPECT_EQ(document.Root()->GetName(), "root");
    ASSERT_TRUE(document.Save());
    EXPECT_EQ(ReadText(Path("new.xml")), Declaration + "<root/>\r\n");
}

TEST_F(XmlDocumentFile, SaveFailsCleanlyWhenTheFolderIsMissing)
{
    // Constructing works even here. Only Save reports the problem, by returning false.
    XmlDocument document(Path("no/such/folder/file.xml"));
    EXPECT_FALSE(document.Save());
}

TEST_F(XmlDocumentFile, ValuesRoundTripThroughAFile)
{
    {
        // The inner block ends this document before the file is read again, so the values checked
        // below can only come from the disk.
        XmlDocument document(Path("v.xml"));
        // FindElement adds the element when there is none, which is how E comes into being in the
        // new file.
        XmlElement* element = document.Root()->FindElement("E");
        element->AddAttribute("text", "")->SetText("a&b");
        // A character reference is not escaped a second time. As "&amp;#65;" it would read back as
        // the text "&#65;" instead of "A".
        element->AddAttribute("ref", "")->SetText("&#65;");
        element->AddAttribute("int", "")->SetInt(-42);
        element->AddAttribute("float", "")->SetFloat(2.5);
        ASSERT_TRUE(document.Save());
    }
    const std::string written = ReadText(Path("v.xml"));
    EXPECT_NE(written.find("text=\"a&amp;b\""), std::string::npos) << written;
    // Floats are written with six decimals, so 2.5 appears as 2.500000.
    EXPECT_NE(written.find("float=\"2.500000\""), std::string::npos) << written;

    XmlDocument document(Path("v.xml"));
    EXPECT_EQ(document.ErrorCode(), 0);
    XmlElement* element = document.Root()->FindElement("E");
    EXPECT_EQ(element->FindAttribute("text")->GetText(), "a&b");
    EXPECT_EQ(element->FindAttribute("ref")->GetText(), "A");
    EXPECT_EQ(element->FindAttribute("int")->GetInt(), -42);
    EXPECT_FLOAT_EQ(element->FindAttribute("float")->GetFloat(), 2.5f);
    EXPECT_EQ(document.ToText(), written) << "a loaded file writes back byte for byte";
}

TEST(XmlElementTest, FindAttributeCreatesWithItsDefaultOnlyWhenAsked)
{
    XmlDocument document;
    XmlElement* element = document.Root()->FindElement("E");
    // Unlike FindElement, a plain attribute lookup adds nothing and gives null.
    EXPECT_EQ(element->FindAttribute("x"), nullptr);
    XmlAttribute* created = element->FindAttribute("x", true, "5");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetInt(), 5);
    // The default 7 is ignored because x already exists; the same object comes back, still holding
    // 5.
    EXPECT_EQ(element->FindAttribute("x", true, "7"), created) << "an existing attribute is found, not added";
    EXPECT_EQ(element->Attributes().size(), 1u);
    EXPECT_EQ(document.ToText(), Declaration + "<root>\r\n\t<E x=\"5\"/>\r\n</root>\r\n");
}

TEST(XmlElementTest, FindElementComparesUnescapedNamesExactly)
{
    XmlDocument document = Read("<?xml ?><root><a&amp;b/><Item/><item n=\"2\"/></root>");
    XmlElement* root = document.Root();
    // The name stands as "a&amp;b" in the text but is looked up in its plain form.
    EXPECT_EQ(root->FindElement("a&b"), root->Children()[0].get());
    // A search that ignored case would stop at Item, which has no n.
    EXPECT_EQ(root->FindElement("item")->FindAttribute("n")->GetInt(), 2) << "case counts";
    EXPECT_EQ(root->Children().size(), 3u);
    // A missing element is appended as the last child, so the count goes from 3 to 4 and this
    // search changes the document.
    XmlElement* added = root->FindElement("missing");
    EXPECT_EQ(root->Children().size(), 4u);
    EXPECT_EQ(root->Children().back().get(), added);
    EXPECT_EQ(added->Parent(), root);
}

TEST(XmlElementTest, NamesAreEscapedWhenSetAndAttributeNamesLoseTrailingBlanks)
{
    XmlDocument document;
    XmlElement* element = document.Root()->AddElement("x");
    // Takes the plain name and keeps the escaped form alongside it for writing; GetName turns it
    // back.
    element->SetName("a<b");
    element->AddAttribute("key  ", "v");
    EXPECT_EQ(element->EscapedName(), "a&lt;b");
    EXPECT_EQ(element->GetName(), "a<b");
    EXPECT_NE(element->FindAttribute("key"), nullptr);
}

TEST(XmlReading, SingleQuotedAttributesAreNotRead)
{
    XmlDocument document = Read("<?xml ?><root><E a='1' /><F b=\"2\" c='3'/></root>");
    // Such attributes are skipped without an error, and b, which stands before one in the same
    // tag, is still read.
    EXPECT_EQ(document.ErrorCode(), 0);
    EXPECT_EQ(document.Root()->FindElement("E")->FindAttribute("a"), nullptr);
    EXPECT_EQ(document.Root()->FindElement("F")->FindAttribute("c"), nullptr);
    EXPECT_EQ(document.Root()->FindElement("F")->FindAttribute("b")->GetInt(), 2);
}

TEST(XmlReading, AttributesMayStandOnTheirOwnLines)
{
    // Mixes CR LF, bare LF, a tab and blanks around the equals sign, all of which count as white
    // space inside a tag.
    XmlDocument document = Read("<?xml ?>\r\n<root>\r\n<E\r\n  a=\"1\"\n\tb = \"2\"\n/>\r\n</root>");
    EXPECT_EQ(document.ErrorCode(), 0);
    // FindElement would add a missing E and hide a failed read.
    XmlElement* e = document.Root()->FindExistingElement("E");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->FindAttribute("a")->GetInt(), 1);
    EXPECT_EQ(e->FindAttribute("b")->GetInt(), 2);
}

TEST(XmlReading, QuotedSlashesAndAnglesDoNotEndTags)
{
    // Taking the > inside path for the end of the tag would cut the value at "a/b" and turn the
    // rest into text. The slash in q stands just before the closing quote and must not make the
    // element an empty one.
    XmlDocument document = Read("<?xml ?><root><E path=\"a/b>c\" q=\"/\">t</E></root>");
    EXPECT_EQ(document.ErrorCode(), 0);
    XmlElement* e = document.Root()->FindElement("E");
    EXPECT_EQ(e->FindAttribute("path")->GetText(), "a/b>c");
    ASSERT_EQ(e->Contents().size(), 1u);
    EXPECT_EQ(e->Contents()[0].text, "t");
}

TEST(XmlReading, EndTagsMatchByDepthNotByName)
{
    // The first end tag closes b although it says a, and the second closes a. So c becomes a
    // sibling of a, and the swapped names are no error.
    XmlDocument document = Read("<?xml ?><root><a><b></a></b><c/></root>");
    EXPECT_EQ(document.ErrorCode(), 0);
    const XmlElement* root = document.Root();
    ASSERT_EQ(root->Children().size(), 2u);
    EXPECT_EQ(root->Children()[0]->GetName(), "a");
    ASSERT_EQ(root->Children()[0]->Children().size(), 1u);
    EXPECT_EQ(root->Children()[0]->Children()[0]->GetName(), "b");
    EXPECT_EQ(root->Children()[1]->GetName(), "c");
}

TEST(XmlReading, ErrorCodes)
{
    // Each row gives the text, the expected code, and what is left of the tree. Whatever was
    // complete before the fault is kept: the tag cut off at x="1 leaves doc with no children,
    // while the unfinished comment leaves the a before it and swallows b. Without any element the
    // root has the default name.
    const struct { const char* text; int error; const char* rootName; size_t children; } cases[] = {
        {"", 1, "root", 0},
        {"<?xml version=\"1.0\"?>", 1, "root", 0},
        {"<?xml version=\"1.0\"?> just text", 1, "root", 0},
        {"<doc><a/></doc>", 1, "doc", 1},                  // no declaration, elements still read
        // An element without its end tag takes the rest of the text.
        {"<?xml ?><doc><a/><b></doc>", 2, "doc", 2},       // <b> takes the root's end tag
        {"<?xml ?><doc><a/><b>", 2, "doc", 2},
        {"<?xml ?><doc><a x=\"1", 2, "doc", 0},            // truncated inside a tag
        {"<?xml ?><doc><a/><!-- never ends <b/></doc>", 2, "doc", 1},
        {"<?xml ?><doc/>", 0, "doc", 0},
    };
    for (const auto& c : cases) {
        XmlDocument document = Read(c.text);
        EXPECT_EQ(document.ErrorCode(), c.error) << c.text;
        EXPECT_EQ(document.Root()->GetName(), c.rootName) << c.text;
        EXPECT_EQ(document.Root()->Children().size(), c.children) << c.text;
    }
}

TEST(XmlReading, DeepNestingIsBoundedWithoutExhaustingTheStack)
{
    // Builds a chain of the given number of elements, each inside the one before. The declaration
    // is included so that a nonzero code can only come from the nesting.
    auto nested = [](int depth) {
        std::string text = "<?xml ?>";
        for (int i = 0; i < depth; ++i) text += "<a>";
        for (int i = 0; i < depth; ++i) text += "</a>";
        return text;
    };
    XmlDocument fits = Read(nested(XmlDocument::MaxDepth + 1));  // the root is depth 0
    EXPECT_EQ(fits.ErrorCode(), 0);
    const XmlElement* e = fits.Root();
    int depth = 0;
    // Walks down the first children and counts the steps, which gives the depth of the innermost
    // element kept.
    while (!e->Children().empty()) { e = e->Children()[0].get(); ++depth; }
    EXPECT_EQ(depth, XmlDocument::MaxDepth);

    XmlDocument tooDeep = Read(nested(XmlDocument::MaxDepth + 2));
    EXPECT_EQ(tooDeep.ErrorCode(), 2);

    // An empty element one level too deep is refused as well (found by fuzzing).
    std::string emptyTooDeep = nested(XmlDocument::MaxDepth + 1);
    // The first end tag belongs to the innermost a, already at MaxDepth, so b would stand at
    // MaxDepth + 1.
    emptyTooDeep.insert(emptyTooDeep.find("</a>"), "<b/>");
    XmlDocument withEmpty = Read(emptyTooDeep);
    EXPECT_EQ(withEmpty.ErrorCode(), 2);
    e = withEmpty.Root();
    depth = 0;
    while (!e->Children().empty()) { e = e->Children()[0].get(); ++depth; }
    // The element that was too deep is left out, while the chain above it stays.
    EXPECT_EQ(depth, XmlDocument::MaxDepth);

    XmlDocument hostile = Read(nested(200000));
    EXPECT_EQ(hostile.ErrorCode(), 2);
    // Only some error is required here, not a particular code, as long as reading comes to an end.
    XmlDocument unclosed = Read("<?xml ?>" + std::string(300000, '<'));
    EXPECT_NE(unclosed.ErrorCode(), 0);
}

TEST(XmlWriting, ItemsKeepTheirPlaceAmongTheChildren)
{
    // Comments, text and CDATA stand between and around the elements here, with LF line ends and
    // two-blank indentation. The output keeps their order but uses CR LF and tabs, trims the text
    // to "between", and leaves the < inside the CDATA section unescaped.
    XmlDocument document = Read(
        "<?xml version=\"1.0\"?>\n<!-- head -->\n<root>\n  <!-- first -->\n  <a/>\n  between\n"
        "  <b><![CDATA[x < y]]></b>\n  <!-- last -->\n</root>\n<!-- tail -->\n");
    EXPECT_EQ(document.ErrorCode(), 0);
    EXPECT_EQ(document.ToText(),
              Declaration +
              "<!-- head -->\r\n"
              "<root>\r\n"
              "\t<!-- first -->\r\n"
              "\t<a/>\r\n"
              "\tbetween\r\n"
              "\t<b>\r\n"
              "\t\t<![CDATA[x < y]]>\r\n"
              "\t</b>\r\n"
              "\t<!-- last -->\r\n"
              "</root>\r\n"
              "<!-- tail -->\r\n");
}

TEST(XmlWriting, IndentationCanBeSpaces)
{
    XmlDocument document;
    // Set on the root, yet it governs the line of a child added afterwards: two blanks take the
    // place of the tab.
    document.Root()->SetIndentSpaces(2);
    document.Root()->AddElement("a");
    EXPECT_EQ(document.ToText(), Declaration + "<root>\r\n  <a/>\r\n</root>\r\n");
}
