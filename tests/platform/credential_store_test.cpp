#include "platform/CredentialStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class FileCredentials : public ::testing::Test {
protected:
    void SetUp() override {
        mRoot = fs::temp_directory_path() / ("tollaro-credentials-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mRoot);
    }
    void TearDown() override { fs::remove_all(mRoot); }
    static unsigned Mode(const fs::path& p) {
        struct stat st {};
        return lstat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
    fs::path mRoot;
};

// Kept apart from everything else and closed to other users: the folder 0700, each secret 0600,
// made on the first write, and read back by a store opened afresh (the next run).
TEST_F(FileCredentials, KeepsASecretOnlyTheUserCanRead) {
    const fs::path folder = mRoot / "app" / "prefs-secrets";
    FileCredentialStore store(folder.string());
    EXPECT_FALSE(store.Read("online-match-return"));
    ASSERT_TRUE(store.Write("online-match-return", "{\"token\":\"5f0c\"}")) << store.LastError();
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(Mode(folder / "online-match-return"), 0600u);
    EXPECT_FALSE(fs::exists(folder / "online-match-return.new"));
    EXPECT_EQ(FileCredentialStore(folder.string()).Read("online-match-return"), "{\"token\":\"5f0c\"}");
    ASSERT_TRUE(store.Write("online-match-return", "second"));
    EXPECT_EQ(store.Read("online-match-return"), "second");
    store.Erase("online-match-return");
    EXPECT_FALSE(store.Read("online-match-return"));
    EXPECT_FALSE(fs::exists(folder / "online-match-return"));
}

// A folder others can enter is tightened on the next write and not read from until then; a name
// that is not a plain identifier (a path, above all) is refused without touching the disk.
TEST_F(FileCredentials, RefusesWhatIsNotItsOwn) {
    const fs::path folder = mRoot / "secrets";
    FileCredentialStore store(folder.string());
    ASSERT_TRUE(store.Write("a", "1"));
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_FALSE(store.Read("a")) << "not read from a folder others may enter";
    ASSERT_TRUE(store.Write("a", "2"));
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(store.Read("a"), "2");
    for (const char* name : {"", "../a", "a/b", "A", "a.b", "a b", "/etc/passwd"}) {
        EXPECT_FALSE(store.Write(name, "x")) << name;
        EXPECT_FALSE(store.Read(name)) << name;
        store.Erase(name);
    }
    EXPECT_FALSE(store.Write(std::string(65, 'a'), "x"));
    EXPECT_FALSE(store.Write("big", std::string(FileCredentialStore::kMaxBytes + 1, 'x')));
    // A secret that is a link is not followed.
    fs::create_symlink(folder / "a", folder / "link");
    EXPECT_FALSE(store.Read("link"));
    // Nor is a folder that is a link.
    fs::create_directory_symlink(folder, mRoot / "linked");
    FileCredentialStore linked((mRoot / "linked").string());
    EXPECT_FALSE(linked.Write("a", "3"));
    EXPECT_FALSE(linked.Read("a"));
    EXPECT_EQ(store.Read("a"), "2");
}

TEST(MemoryCredentials, KeepsWhileItLivesAndRefusesBadNames) {
    MemoryCredentialStore store;
    EXPECT_TRUE(store.Write("x-1", "s"));
    EXPECT_EQ(store.Read("x-1"), "s");
    EXPECT_FALSE(store.Write("../x", "s"));
    store.Erase("x-1");
    EXPECT_FALSE(store.Read("x-1"));
}

} // namespace
