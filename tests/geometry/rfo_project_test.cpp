/*
 * Exercises the project model in both directions, as an XML file on disk and as objects and files
 * in memory. The Bracket text is both the expected output of a save and the input of a load, which
 * ties the two directions to one layout. Shorter inputs come from Project and Object, are written
 * into the scratch folder and go through LoadReporting, which hands back the printed text beside
 * the success flag. The remaining tests cover the STL files a project refers to, and the ids that
 * keep naming an entry while the vectors holding it grow and shrink.
 */
#include "ScratchFolder.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "StlWriter.h"
#include "common/Diagnostics.h"
#include "geometry/RFO.h"

namespace {

// Lines end in \r\n here and in the other expected save text, because the saved file is compared
// as one exact string.
const std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n";

// The indent is that of the transform3D element itself; the rows get one tab more. In the Bracket
// project the file's transform sits at four tabs, the object's at two and the project's own at
// one.
std::string IdentityRows(const std::string& indent)
{
    return indent + "<transform3D>\r\n"
           + indent + "\t<row m00=\"1\" m01=\"0\" m02=\"0\" m03=\"0\"/>\r\n"
           + indent + "\t<row m10=\"0\" m11=\"1\" m12=\"0\" m13=\"0\"/>\r\n"
           + indent + "\t<row m20=\"0\" m21=\"0\" m22=\"1\" m23=\"0\"/>\r\n"
           + indent + "\t<row m30=\"0\" m31=\"0\" m32=\"0\" m33=\"1\"/>\r\n"
           + indent + "</transform3D>\r\n";
}

// One object "Bracket" with one file "bracket.stl", every transform identity.
const std::string BracketProject =
    Declaration + "<reprap-fab-at-home-build version=\"0.1\">\r\n"
    "\t<object name=\"Bracket\">\r\n"
    "\t\t<files>\r\n"
    "\t\t\t<file location=\"bracket.stl\" filetype=\"\" material=\"\">\r\n"
    + IdentityRows("\t\t\t\t") +
    "\t\t\t</file>\r\n"
    "\t\t</files>\r\n"
    + IdentityRows("\t\t") +
    "\t</object>\r\n"
    + IdentityRows("\t") +
    "</reprap-fab-at-home-build>\r\n";

// The version text is pasted in unchanged behind the element name, so it has to bring its own
// leading space and attribute name, as in " version=\"0.1\"". An empty string gives a root element
// without a version.
std::string Project(const std::string& version, const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<reprap-fab-at-home-build" + version + ">\n" + body
           + "</reprap-fab-at-home-build>\n";
}

// The name serves twice: "first" gives an object named first with the single file first.stl.
// Nothing is escaped, so a name or body must already be valid XML. An empty body leaves a
// transform3D without rows, which still loads.
std::string Object(const std::string& name, const std::string& transformBody)
{
    return "<object name=\"" + name + "\"><files><file location=\"" + name
           + ".stl\"/></files><transform3D>" + transformBody + "</transform3D></object>\n";
}

// Adds a load helper to the scratch folder fixture, so a test can check the outcome and the
// printed text of the same load.
class RfoFolder : public ScratchFolderTest {
protected:
    // Loads the file and returns what the loader wrote to standard output.
    static std::string LoadReporting(RFO& rfo, const std::string& path, bool& ok)
    {
        // The capture has to exist before Load runs, and its text is taken before it goes out of
        // scope at the return.
        DiagCapture capture;
        ok = rfo.Load(path);
        return capture.Text();
    }
};

}  // namespace

TEST_F(RfoFolder, SaveWritesTheFixedLayout)
{
    // No transform is set anywhere, so the identity rows in the expected text come from the
    // defaults of the three transforms. The name passed to Save has no extension, yet the file is
    // found as bracket.xml.
    RFO rfo;
    rfo.version = 0.1f;
    RFO_Object object;
    object.name = "Bracket";
    RFO_File file;
    file.location = "bracket.stl";
    object.files.push_back(file);
    rfo.objects.push_back(object);
    ASSERT_TRUE(rfo.Save(Path("bracket")));
    EXPECT_EQ(ReadText(Path("bracket.xml")), BracketProject);
}

TEST_F(RfoFolder, LoadReportsEveryStepOnStandardOutput)
{
    WriteText(Path("project.xml"), BracketProject);
    RFO rfo;
    bool ok = false;
    const std::string report = LoadReporting(rfo, Path("project"), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(rfo.fileName, Path("project.xml")) << "\".xml\" is appended";
    ASSERT_EQ(rfo.objects.size(), 1u);
    EXPECT_EQ(rfo.objects[0].name, "Bracket");
    ASSERT_EQ(rfo.objects[0].files.size(), 1u);
    EXPECT_EQ(rfo.objects[0].files[0].location, "bracket.stl");
    EXPECT_FLOAT_EQ(rfo.version, 0.1f);
    // Expected three times at the end of the report: for the file, the object and the project. The
    // first follows "RFO_File::Read" on the same line, since that prefix is printed without a line
    // end.
    const std::string transform = "RFO_Transform3D::ReadRoot element has 4 children.\r\n";
    EXPECT_EQ(report,
              "RFO::ReadVersion0x1Root element has 2 children.\r\n"
              "\t Child 0: Variables: 1 , Name: object\r\n"
              "\t Child 1: Variables: 0 , Name: transform3D\r\n"
              "RFO_Object::ReadRoot element has 2 children.\r\n"
              "\t Child 0: Variables: 0 , Name: files\r\n"
              "\t Child 1: Variables: 0 , Name: transform3D\r\n"
              "RFO_Object::ReadFilesRoot element has 1 children.\r\n"
              "\t Child 0: Variables: 3 , Name: file\r\n"
              "RFO_File::Read" + transform + transform + transform);
}

TEST_F(RfoFolder, VersionCheck)
{
    // The version is compared as a number, so 0.10 passes as 0.1. There is no slack for near
    // misses: 0.1000001 is only 1e-7 away, about 13 float steps at this size, and is refused.
    const struct { const char* version; bool loads; const char* message; } cases[] = {
        {" version=\"0.1\"", true, ""},
        {" version=\"0.10\"", true, ""},
        {" version=\"1\"", false, "Unknown RFO version number, canceling load.\n"},
        {" version=\"0.1000001\"", false, "Unknown RFO version number, canceling load.\n"},
        {"", false, "Malformed xml file, version nr missing\n"},
    };
    for (const auto& c : cases) {
        WriteText(Path("v.xml"), Project(c.version, Object("a", "")));
        RFO rfo;
        bool ok = false;
        const std::string report = LoadReporting(rfo, Path("v.xml"), ok);
        EXPECT_EQ(ok, c.loads) << c.version;
        EXPECT_EQ(rfo.objects.size(), c.loads ? 1u : 0u) << c.version;
        // A load that succeeds prints its step-by-step report, so only the refused versions have a
        // message that can be compared whole.
        if (!c.loads) {
            EXPECT_EQ(report, c.message) << c.version;
        }
    }
    // A file that does not exist ends in the same message as a missing version attribute. The flag
    // starts as true, so the false below must come from Load.
    RFO missing;
    bool ok = true;
    EXPECT_EQ(LoadReporting(missing, Path("none"), ok), "Malformed xml file, version nr missing\n");
    EXPECT_FALSE(ok);
}

TEST_F(RfoFolder, BadTransformChildStopsTheLoadKeepingEarlierObjects)
{
    // The middle object has a column where a row belongs. The first is complete by then and stays,
    // the second is dropped although its name was readable, and the third is not reached.
    const std::string goodRows = "<row m00=\"2\"/>";
    WriteText(Path("p.xml"), Project(" version=\"0.1\"",
                                     Object("first", goodRows) + Object("second", "<column m00=\"3\"/>")
                                         + Object("third", goodRows)));
    RFO rfo;
    bool ok = true;
    const std::string report = LoadReporting(rfo, Path("p.xml"), ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(rfo.objects.size(), 1u);
    EXPECT_EQ(rfo.objects[0].name, "first");
    EXPECT_EQ(rfo.objects[0].transform.transform.m[0], 2.0f);
    const std::string message = "Malformed xml:Transform3D children not named \"row\" \n";
    // The step report comes before the error, so only the tail is compared. Without this check a
    // shorter report would make the unsigned subtraction wrap and substr throw.
    ASSERT_GE(report.size(), message.size());
    EXPECT_EQ(report.substr(report.size() - message.size()), message);
}

TEST_F(RfoFolder, RowsFillStorageOrderAndMissingElementsKeepTheirValue)
{
    // Row elements are matched by position: the empty third one leaves its row alone and lets the
    // next fill m30 to m33. The fifth is surplus, so its m00 of 99 must not replace the 0.5.
    WriteText(Path("p.xml"),
              Project(" version=\"0.1\"",
                      "<transform3D><row m00=\"0.5\" m01=\"2\"/><row m10=\"5\" m12=\"7\" m13=\"8\"/>"
                      "<row/><row m30=\"12.5\" m31=\"-3\" m32=\"1e-05\"/><row m00=\"99\"/></transform3D>\n"));
    RFO rfo;
    bool ok = false;
    LoadReporting(rfo, Path("p.xml"), ok);
    ASSERT_TRUE(ok);
    // The index is four times the row plus the column, so m12 lands in m[6] and m30 in m[12].
    const float* m = rfo.transform.transform.m;
    EXPECT_EQ(m[0], 0.5f);
    EXPECT_EQ(m[1], 2.0f);
    EXPECT_EQ(m[4], 5.0f);
    EXPECT_EQ(m[5], 1.0f) << "m11 missing: the identity's 1 stays";
    EXPECT_EQ(m[6], 7.0f);
    EXPECT_EQ(m[7], 8.0f);
    EXPECT_EQ(m[10], 1.0f);
    EXPECT_EQ(m[12], 12.5f);
    EXPECT_EQ(m[13], -3.0f);
    EXPECT_FLOAT_EQ(m[14], 1e-5f);
    EXPECT_EQ(m[15], 1.0f);
}

TEST_F(RfoFolder, FilesChildrenEachMakeAnEntry)
{
    // The files element has three children and each becomes an entry, whatever its name. The
    // transform3D does two things: it sets the object's transform and still leaves an entry with
    // an empty location. The element inside file is called anything, which shows that its position
    // counts and not its name.
    WriteText(Path("p.xml"),
              Project(" version=\"0.1\"",
                      "<object name=\"o\"><files>"
                      "<file location=\"a&amp;b.stl\" filetype=\"STL\" material=\"PLA\">"
                      "<anything><row m03=\"4\"/></anything></file>"
                      "<transform3D><row m00=\"3\"/></transform3D>"
                      "<note/></files></object>\n"));
    RFO rfo;
    bool ok = false;
    LoadReporting(rfo, Path("p.xml"), ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(rfo.objects.size(), 1u);
    const RFO_Object& object = rfo.objects[0];
    ASSERT_EQ(object.files.size(), 3u);
    EXPECT_EQ(object.files[0].location, "a&b.stl");
    EXPECT_EQ(object.files[0].filetype, "STL");
    EXPECT_EQ(object.files[0].material, "PLA");
    EXPECT_EQ(object.files[0].transform.transform.m[3], 4.0f) << "a file's first child is its transform";
    EXPECT_EQ(object.transform.transform.m[0], 3.0f) << "a transform among the files is the object's";
    EXPECT_TRUE(object.files[1].location.empty());
    EXPECT_TRUE(object.files[2].location.empty());
}

TEST_F(RfoFolder, SaveThenLoadGivesTheSameProject)
{
    RFO rfo;
    rfo.version = 0.1f;
    // Runs from -1 to 2.75 in steps of 0.25. These values are exact both as floats and as short
    // decimals, so the loaded matrix can be compared for equality.
    for (int i = 0; i < 16; ++i) rfo.transform.transform.m[i] = 0.25f * i - 1.0f;
    for (int o = 0; o < 2; ++o) {
        RFO_Object object;
        // The names hold characters that XML reserves, so they come back intact only if saving
        // escapes them and loading undoes it.
        object.name = o == 0 ? "Arm & <hinge>" : "Plate \"2\"";
        object.transform.transform.setTranslation({12.5f, -3.0f, 0.1f});
        // The first object gets one file and the second two, so a file attached to the wrong
        // object changes a count.
        for (int f = 0; f <= o; ++f) {
            RFO_File file;
            file.location = "parts/" + std::to_string(o) + "_" + std::to_string(f) + ".stl";
            file.filetype = "STL";
            file.material = "ABS";
            // A very small and a six-digit number; both fit the six significant digits a stream
            // writes by default, so nothing is lost on the way.
            file.transform.transform.m[5] = 1.5e-5f;
            file.transform.transform.m[12] = 123456.0f;
            object.files.push_back(file);
        }
        rfo.objects.push_back(object);
    }
    ASSERT_TRUE(rfo.Save(Path("round.xml")));

    RFO loaded;
    bool ok = false;
    LoadReporting(loaded, Path("round.xml"), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(loaded.transform.transform, rfo.transform.transform);
    ASSERT_EQ(loaded.objects.size(), rfo.objects.size());
    for (size_t o = 0; o < rfo.objects.size(); ++o) {
        EXPECT_EQ(loaded.objects[o].name, rfo.objects[o].name);
        EXPECT_EQ(loaded.objects[o].transform.transform, rfo.objects[o].transform.transform);
        ASSERT_EQ(loaded.objects[o].files.size(), rfo.objects[o].files.size());
        for (size_t f = 0; f < rfo.objects[o].files.size(); ++f) {
            const RFO_File& a = loaded.objects[o].files[f];
            const RFO_File& b = rfo.objects[o].files[f];
            EXPECT_EQ(a.location, b.location);
            EXPECT_EQ(a.filetype, b.filetype);
            EXPECT_EQ(a.material, b.material);
            EXPECT_EQ(a.transform.transform, b.transform.transform);
        }
    }
    // Element 5 is m11. The text itself is checked too, because the exponent is expected with
    // three digits and a load alone would not show that.
    EXPECT_NE(ReadText(Path("round.xml")).find("m11=\"1.5e-005\""), std::string::npos)
        << "numbers in the stream's default form";
}

TEST_F(RfoFolder, SaveReplacesAnExistingFileAndFailsCleanly)
{
    WriteText(Path("p.xml"), "old content that is much longer than nothing at all");
    RFO rfo;  // never loaded, version 0: written as the version that loads back
    ASSERT_TRUE(rfo.Save(Path("p.xml")));
    // With no objects, only the project's own transform is left inside the root. Comparing the
    // whole file also shows that nothing was appended to the old text.
    EXPECT_EQ(ReadText(Path("p.xml")),
              Declaration + "<reprap-fab-at-home-build version=\"0.1\">\r\n" + IdentityRows("\t")
                  + "</reprap-fab-at-home-build>\r\n");
    // The folder is not there, and Save reports failure instead of creating it.
    EXPECT_FALSE(rfo.Save(Path("missing/p.xml")));
}

TEST_F(RfoFolder, LoadStlFilesReadsEachFileBesideTheProject)
{
    const Triangle facet(Vector3f(0, 0, 1), Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(0, 10, 0));
    WriteText(Path("part.stl"), BinaryStl({facet}));
    RFO rfo;
    RFO_Object object;
    RFO_File present, absent;
    present.location = "part.stl";
    absent.location = "gone.stl";
    // The absent file makes the call return false, but the one before it is loaded all the same.
    // Once the absent entry is removed, the same call succeeds.
    object.files = {present, absent};
    rfo.objects.push_back(object);
    DiagCapture quiet;
    EXPECT_FALSE(rfo.LoadStlFiles(dir));
    EXPECT_EQ(rfo.objects[0].files[0].stl.triangles.size(), 1u);
    EXPECT_TRUE(rfo.objects[0].files[1].stl.triangles.empty());
    rfo.objects[0].files.pop_back();
    EXPECT_TRUE(rfo.LoadStlFiles(dir));
}

TEST(RfoModel, IdsNameTheirEntriesUntilDeletedAndAreNeverReused)
{
    RFO rfo;
    RFO_Object& first = rfo.AddObject("first");
    // Ids are copied out at once because AddObject can move the vector's contents, which would
    // leave the reference first dangling. That is why the second file is added through
    // rfo.objects[0].
    const ItemId firstId = first.id;
    RFO_File part;
    part.location = "a.stl";
    const ItemId a = rfo.AddFile(first, part).id;
    part.location = "b.stl";
    const ItemId b = rfo.AddFile(rfo.objects[0], part).id;
    const ItemId second = rfo.AddObject("second").id;
    // Growing the vectors moved the entries; their ids still find them.
    for (int i = 0; i < 50; ++i) rfo.AddObject("more");
    RFO_Object* owner = nullptr;
    // The optional second argument receives the object that holds the file. Like any pointer into
    // these vectors, it is good only until they change.
    ASSERT_NE(rfo.FindFile(b, &owner), nullptr);
    EXPECT_EQ(rfo.FindFile(b)->location, "b.stl");
    EXPECT_EQ(owner, rfo.FindObject(firstId));
    EXPECT_EQ(rfo.FindObject(second)->name, "second");
    EXPECT_EQ(rfo.FindFile(firstId), nullptr) << "an object's id is no file's";
    EXPECT_EQ(rfo.FindObject(a), nullptr);

    EXPECT_FALSE(rfo.DeleteItem(NoItem));
    EXPECT_TRUE(rfo.DeleteItem(a));
    ASSERT_EQ(rfo.objects[0].files.size(), 1u);
    // Deleting closes the gap, so b moves to index 0; further down, the second object does the
    // same once the first is gone.
    EXPECT_EQ(rfo.objects[0].files[0].id, b);
    EXPECT_TRUE(rfo.DeleteItem(firstId));
    EXPECT_EQ(rfo.FindFile(b), nullptr) << "the object took its files with it";
    EXPECT_EQ(rfo.objects[0].id, second);
    EXPECT_FALSE(rfo.DeleteItem(firstId));

    // A new entry, of this project or a cleared one, never takes an old id.
    rfo.Clear();
    // Clear empties the project but does not restart the numbering, so an id kept from before
    // finds nothing rather than a newer entry.
    const ItemId again = rfo.AddObject("again").id;
    for (ItemId old : {firstId, a, b, second}) EXPECT_NE(again, old);
    EXPECT_EQ(rfo.FindObject(second), nullptr);
}

TEST_F(RfoFolder, LoadGivesEveryObjectAndFileAnId)
{
    WriteText(Path("p.xml"), Project(" version=\"0.1\"", Object("a", "") + Object("b", "")));
    RFO rfo;
    bool ok = false;
    // Entries read from a file get their ids during the load, and equal positions in different
    // objects still get different ones.
    LoadReporting(rfo, Path("p.xml"), ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(rfo.objects.size(), 2u);
    EXPECT_NE(rfo.objects[0].id, NoItem);
    EXPECT_NE(rfo.objects[0].files[0].id, NoItem);
    EXPECT_NE(rfo.objects[0].id, rfo.objects[1].id);
    EXPECT_NE(rfo.objects[0].files[0].id, rfo.objects[1].files[0].id);
}

TEST(RfoModel, Clear)
{
    RFO rfo;
    // Each member is first moved away from its default, so a reset that is left out shows up
    // below.
    rfo.AddObject("x");
    rfo.version = 0.1f;
    rfo.fileName = "x.xml";
    rfo.transform.transform.m[0] = 3;
    rfo.Clear();
    EXPECT_TRUE(rfo.objects.empty());
    EXPECT_EQ(rfo.version, 0.0f);
    EXPECT_TRUE(rfo.fileName.empty());
    EXPECT_EQ(rfo.transform.transform, Matrix4f::IDENTITY);
}

// A model placed at infinity has no place; the load stops there and says
// which entry it was, as a malformed transform does.
TEST_F(RfoFolder, AnEntryThatIsNotAFiniteNumberStopsTheLoadNamingIt)
{
    // Both values are far beyond the range of a float and become infinities that keep their sign.
    for (const char* value : {"1e999", "-1e999"}) {
        SCOPED_TRACE(value);
        // Three empty rows come first because rows are taken by position; only the fourth can
        // supply m30. The first object is sound and must survive the failed load.
        WriteText(Path("p.xml"), Project(" version=\"0.1\"", Object("first", "<row m00=\"2\"/>") +
                                                                 Object("second", std::string("<row/><row/><row/><row m30=\"") +
                                                                                      value + "\"/>")));
        RFO rfo;
        bool ok = true;
        LoadReporting(rfo, Path("p.xml"), ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(rfo.objects.size(), 1u);
        EXPECT_EQ(rfo.loadError, std::string("Transform3D entry m30 is ") + (value[0] == '-' ? "-inf" : "inf") +
                                     ", not a finite number");
    }
}
