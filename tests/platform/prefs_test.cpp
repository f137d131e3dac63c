#include "platform/Prefs.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace platform;
namespace fs = std::filesystem;

namespace {

TEST(MemoryPrefs, ReadsAcrossKinds) {
    struct Case { const char* stored; int asInt; };
    // A string entry reads as an int only when the whole text is one.
    const Case cases[] = {
        {"42", 42}, {"-7", -7}, {"0", 0}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"2147483648", -1}, {"12px", -1}, {" 3", -1}, {"3 ", -1}, {"+3", -1}, {"", -1}, {"1.5", -1}, {"0x10", -1},
    };
    MemoryPrefs prefs;
    for (const Case& c : cases) {
        prefs.SetString("k", c.stored);
        EXPECT_EQ(prefs.GetInt("k", -1), c.asInt) << '"' << c.stored << '"';
        EXPECT_EQ(prefs.GetString("k", "fallback"), c.stored);
    }
    prefs.SetInt("k", -15);
    EXPECT_EQ(prefs.GetString("k"), "-15");
    EXPECT_EQ(prefs.GetInt("k"), -15);
}

TEST(MemoryPrefs, KeysComeAndGo) {
    MemoryPrefs prefs;
    EXPECT_FALSE(prefs.HasKey("name"));
    EXPECT_EQ(prefs.GetString("name", "none"), "none");
    EXPECT_EQ(prefs.GetInt("name", 9), 9);
    prefs.SetString("name", "Ada");
    EXPECT_TRUE(prefs.HasKey("name"));
    prefs.DeleteKey("name");
    EXPECT_FALSE(prefs.HasKey("name"));
    EXPECT_EQ(prefs.GetString("name", "none"), "none");
    prefs.DeleteKey("never-there");
}

class JsonFilePrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir = fs::temp_directory_path() /
               ("tollaro_prefs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(mDir);
        fs::create_directories(mDir);
        mPath = (mDir / "prefs.json").string();
    }
    void TearDown() override { fs::remove_all(mDir); }
    void WriteFile(const std::string& text) { std::ofstream(mPath, std::ios::binary) << text; }
    std::string ReadFile() {
        std::ifstream in(mPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::path mDir;
    std::string mPath;
};

TEST_F(JsonFilePrefsTest, SavedValuesLoadBackAndNoTemporaryRemains) {
    const std::string awkward = "quote\" slash\\ tab\t nl\n ctl\x01 \xC3\xA9";
    {
        JsonFilePrefs prefs(mPath);
        EXPECT_EQ(prefs.LoadError(), "") << "a missing file is a first run, not an error";
        prefs.SetString("awkward", awkward);
        prefs.SetString("digits", "0042");
        prefs.SetInt("min", INT_MIN);
        prefs.SetInt("max", INT_MAX);
        prefs.SetString("gone", "x");
        prefs.DeleteKey("gone");
        prefs.Save();
        EXPECT_EQ(prefs.LastError(), "");
    }
    EXPECT_FALSE(fs::exists(mPath + ".tmp"));

    JsonFilePrefs loaded(mPath);
    EXPECT_EQ(loaded.LoadError(), "");
    EXPECT_EQ(loaded.GetString("awkward"), awkward);
    EXPECT_EQ(loaded.GetString("digits"), "0042") << "a string of digits stays a string";
    EXPECT_EQ(loaded.GetInt("min"), INT_MIN);
    EXPECT_EQ(loaded.GetInt("max"), INT_MAX);
    EXPECT_FALSE(loaded.HasKey("gone"));

    // A second save replaces the file, and a leftover temporary from an interrupted save is no obstacle.
    std::ofstream(mPath + ".tmp") << "half wri";
    loaded.SetInt("max", 1);
    loaded.Save();
    EXPECT_EQ(loaded.LastError(), "");
    EXPECT_FALSE(fs::exists(mPath + ".tmp"));
    EXPECT_EQ(JsonFilePrefs(mPath).GetInt("max"), 1);
}

TEST_F(JsonFilePrefsTest, LenientFileKeepsStringsAndIntsOnly) {
    WriteFile(R"({"name":"Ada","coins":1500,"flag":true,"list":[1],"obj":{},"half":2.5,"whole":3.0,)"
              R"("huge":99999999999,"nil":null,"name":"Bea",])");
    JsonFilePrefs prefs(mPath);
    EXPECT_EQ(prefs.LoadError(), "");
    EXPECT_EQ(prefs.GetString("name"), "Bea");
    EXPECT_EQ(prefs.GetInt("coins"), 1500);
    EXPECT_EQ(prefs.GetInt("whole"), 3);
    for (const char* ignored : {"flag", "list", "obj", "half", "huge", "nil"}) EXPECT_FALSE(prefs.HasKey(ignored)) << ignored;
}

TEST_F(JsonFilePrefsTest, BadFilesStartEmptyWithAReason) {
    struct Case { const char* text; const char* fragment; };
    const Case cases[] = {
        {R"({"name" "Ada"})", "expected ':' at 8"},
        {R"({"name":"Ada")", "end of input at 13"},
        {"", "end of input at 0"},
        {"[1,2]", "not a JSON object"},
        {"\"text\"", "not a JSON object"},
    };
    for (const Case& c : cases) {
        WriteFile(c.text);
        JsonFilePrefs prefs(mPath);
        EXPECT_NE(prefs.LoadError().find(c.fragment), std::string::npos) << c.text << " -> " << prefs.LoadError();
        EXPECT_NE(prefs.LoadError().find(mPath), std::string::npos) << prefs.LoadError();
        EXPECT_FALSE(prefs.HasKey("name"));
    }
    EXPECT_EQ(ReadFile(), "\"text\"") << "loading never rewrites the file";
}

TEST_F(JsonFilePrefsTest, FolderInPlaceOfTheFileIsUnreadable) {
    fs::create_directories(mPath);
    JsonFilePrefs prefs(mPath);
    EXPECT_NE(prefs.LoadError(), "");
    prefs.SetInt("a", 1);
    prefs.Save(); // cannot replace a folder; must report, not throw
    EXPECT_NE(prefs.LastError(), "");
    EXPECT_FALSE(fs::exists(mPath + ".tmp"));
}

TEST_F(JsonFilePrefsTest, SaveIntoMissingFolderReportsAndKeepsValues) {
    JsonFilePrefs prefs((mDir / "no-such-dir" / "prefs.json").string());
    prefs.SetString("a", "b");
    prefs.Save();
    EXPECT_NE(prefs.LastError().find("no-such-dir"), std::string::npos) << prefs.LastError();
    EXPECT_EQ(prefs.GetString("a"), "b");

    // Fixing the cause lets the next save succeed and clears the report.
    fs::create_directories(mDir / "no-such-dir");
    prefs.Save();
    EXPECT_EQ(prefs.LastError(), "");
}

} // namespace
