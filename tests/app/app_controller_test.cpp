#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "ScratchFolder.h"
#include "StlWriter.h"
#include "app/AppController.h"

namespace {

class AppControllerTest : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        box = dir + "/box.stl";
        ASSERT_TRUE(WriteTestFile(box, BinaryStl(BoxFacets(Vector3f(0, 0, 0), Vector3f(10, 10, 2)))));
    }
    std::string box;
};

TEST_F(AppControllerTest, ReadStlFillsTheFirstObject)
{
    AppController c;
    ASSERT_TRUE(c.ReadStl(box));
    ASSERT_TRUE(c.ReadStl(box));
    ASSERT_EQ(c.process.rfo.objects.size(), 1u);
    EXPECT_EQ(c.process.rfo.objects[0].name, "Unnamed object");
    ASSERT_EQ(c.process.rfo.objects[0].files.size(), 2u);
    EXPECT_EQ(c.process.rfo.objects[0].files[0].location, "box.stl");
    EXPECT_EQ(c.process.Max, Vector3f(10, 10, 2));
    EXPECT_EQ(c.process.Zoom, 10.0f);

    EXPECT_FALSE(c.ReadStl(dir + "/missing.stl"));
    EXPECT_EQ(c.process.rfo.objects[0].files.size(), 2u) << "a failed read changes nothing";

    EXPECT_EQ(FileNameOf("C:\\models/parts\\bracket.stl"), "bracket.stl");
    EXPECT_EQ(FolderOf("C:\\models/parts\\bracket.stl"), "C:\\models/parts");
    EXPECT_EQ(FolderOf("bracket.stl"), "");
}

TEST_F(AppControllerTest, SecondConversionReplacesTheResult)
{
    AppController c;
    ASSERT_TRUE(c.ReadStl(box));
    ASSERT_TRUE(c.ConvertToGCode());
    const std::string first = c.plainResult.Ref();
    ASSERT_TRUE(c.ConvertToGCode());
    const std::string second = c.plainResult.Ref();
    const std::string& start = c.process.GCodeStartText;
    EXPECT_EQ(second.rfind(start, 0), 0u);
    EXPECT_EQ(second.find(start, 1), std::string::npos) << "the start text once: only the second conversion";
    EXPECT_NEAR(static_cast<double>(second.size()), static_cast<double>(first.size()), first.size() * 0.01);
}

TEST_F(AppControllerTest, ProjectNamedWithoutFolderFindsItsModels)
{
    {
        AppController c;
        ASSERT_TRUE(c.ReadStl(box));
        ASSERT_TRUE(c.process.rfo.Save(dir + "/project"));
    }
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    AppController c;
    testing::internal::CaptureStdout();
    const bool read = c.ReadRFO("project.xml");
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(chdir(here), 0);
    EXPECT_TRUE(read) << out;
    ASSERT_EQ(c.process.rfo.objects.size(), 1u);
    EXPECT_EQ(c.process.rfo.objects[0].files[0].stl.triangles.size(), 12u);
    EXPECT_NE(out.find("Splitting: project.xml\n folder: \n file: project.xml\n"), std::string::npos) << out;
}

}  // namespace
