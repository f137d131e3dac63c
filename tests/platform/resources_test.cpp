#include "platform/Resources.h"

#include "platform/Json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class FileResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir = fs::temp_directory_path() /
               ("tollaro_resources_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override { fs::remove_all(mDir); }
    void Write(const fs::path& rel, const std::string& text) { std::ofstream(mDir / rel, std::ios::binary) << text; }
    fs::path mDir;
};

TEST_F(FileResourcesTest, PrefersJsonOverTxtAndFallsBackToTxt) {
    Write("Board.json", "{\"from\":\"json\"}");
    Write("Board.txt", "from txt");
    Write("Notes.txt", "only txt");
    Write("Empty.json", "");
    FileResources res(mDir.string());
    EXPECT_EQ(res.LoadText("Board"), "{\"from\":\"json\"}");
    EXPECT_EQ(res.LoadText("Notes"), "only txt");
    EXPECT_EQ(res.LoadText("Empty"), "");
    EXPECT_EQ(res.LoadText("Missing"), std::nullopt);
    EXPECT_EQ(res.LoadText("board"), std::nullopt) << "names are case-sensitive";
}

TEST_F(FileResourcesTest, RefusesNamesThatCouldLeaveTheFolder) {
    // Each of these names would reach a real file if it were used as a path.
    Write("x.json", "outside");
    fs::create_directories(mDir / "sub" / "inner");
    Write("sub/inner/b.json", "nested");
    Write("sub/.json", "no name");
    Write("sub/a.b.json", "dotted");
    Write("sub/c.json", "plain");
    FileResources res((mDir / "sub").string());
    for (const char* name : {"../x", "inner/b", "", "a.b", "./c", "c/", " c", "c\n"}) {
        EXPECT_EQ(res.LoadText(name), std::nullopt) << '"' << name << '"';
    }
    EXPECT_EQ(res.LoadText("c"), "plain");
    EXPECT_EQ(res.LoadText("x-1_Y"), std::nullopt) << "allowed name, no file";
}

TEST_F(FileResourcesTest, DirectoryNamedLikeAResourceIsNotOne) {
    fs::create_directories(mDir / "Deck.json");
    Write("Deck.txt", "the text");
    EXPECT_EQ(FileResources(mDir.string()).LoadText("Deck"), "the text");
}

TEST(FileResources, TheConfiguredFolderHoldsTheBoard) {
    // Checked against the build's folder, not whatever $TOLLARO_RESOURCES says in this shell.
    std::optional<std::string> board = FileResources(TOLLARO_RESOURCE_DIR).LoadText("Tollaro_OriginalBoard");
    ASSERT_TRUE(board.has_value());
    json::ParseResult parsed = json::Parse(*board);
    ASSERT_TRUE(parsed.Ok()) << parsed.mError.mMessage;
    EXPECT_TRUE(parsed.mValue->IsObject());
}

TEST(FileResources, DefaultDirectoryHonoursTheEnvironment) {
    const char* before = std::getenv("TOLLARO_RESOURCES");
    std::string saved = before ? before : "";
    setenv("TOLLARO_RESOURCES", "/some/where", 1);
    EXPECT_EQ(FileResources::DefaultDirectory(), "/some/where");
    setenv("TOLLARO_RESOURCES", "", 1);
    EXPECT_EQ(FileResources::DefaultDirectory(), TOLLARO_RESOURCE_DIR);
    unsetenv("TOLLARO_RESOURCES");
    EXPECT_EQ(FileResources::DefaultDirectory(), TOLLARO_RESOURCE_DIR);
    if (before) setenv("TOLLARO_RESOURCES", saved.c_str(), 1);
}

TEST(MemoryResources, OverridesAndRemovalsShadowTheFallback) {
    MemoryResources base;
    base.Set("Board", "base board");
    base.Set("Deck", "base deck");
    base.Set("Rules", "base rules");

    MemoryResources over(&base);
    over.Set("Board", "test board");
    over.Remove("Deck");
    EXPECT_EQ(over.LoadText("Board"), "test board");
    EXPECT_EQ(over.LoadText("Deck"), std::nullopt);
    EXPECT_EQ(over.LoadText("Rules"), "base rules");
    EXPECT_EQ(over.LoadText("None"), std::nullopt);

    over.Set("Deck", "back again");
    EXPECT_EQ(over.LoadText("Deck"), "back again");
    over.Remove("Board");
    EXPECT_EQ(over.LoadText("Board"), std::nullopt);
    EXPECT_EQ(MemoryResources().LoadText("Board"), std::nullopt);
}

} // namespace
