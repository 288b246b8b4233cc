// Saving changes a file's contents and nothing else about it: its owner,
// group and mode, its other hard links and the symbolic links to it stay.
#include "tracelist/file_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The owner and group of the file that belongs to someone else, and also the identity the child
// process takes on. The tests that use it run as root, so it has to differ from 0.
constexpr uid_t kNobody = 65534;

// Gives each test a folder of its own, so the links, owners and permission bits one test sets up
// cannot reach another.
class FileReplace : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // string holds the real path only after the call.
        std::string pattern = (fs::temp_directory_path() / "quorlin-replace-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override
    {
        // A test may leave the folder without write permission, and an ordinary user could then
        // not unlink the files in it. Adding the owner's bits first lets remove_all succeed.
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }

    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void Write(const fs::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Follows symbolic links, as stat does. A failed call is reported without ending the test,
    // because the fatal ASSERT macros cannot be used in a function that returns a value; the
    // caller then gets a zeroed struct.
    static struct stat Stat(const fs::path& path)
    {
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
        return info;
    }

    fs::path folder_;
};

TEST_F(FileReplace, OtherHardLinksSeeTheNewContents)
{
    Write(folder_ / "a.do", "old\n");
    fs::create_hard_link(folder_ / "a.do", folder_ / "b.do");
    // The inode is the evidence of how the save was done. Renaming a new file over a.do would
    // change it and leave b.do with the old contents, so a file with a second link has to be
    // rewritten in place.
    const ino_t inode = Stat(folder_ / "a.do").st_ino;

    ASSERT_TRUE(ReplaceFileContents((folder_ / "a.do").string(), "new\n"));
    EXPECT_EQ(Read(folder_ / "b.do"), "new\n");
    EXPECT_EQ(Stat(folder_ / "a.do").st_ino, inode);
    EXPECT_EQ(Stat(folder_ / "a.do").st_nlink, 2u);
}

TEST_F(FileReplace, LinksAreWrittenThroughAndDanglingOnesGetTheirTarget)
{
    fs::create_directory(folder_ / "sub");
    Write(folder_ / "sub/kept.do", "old\n");
    struct Case {
        const char* link;
        std::string pointsTo;
        const char* target;  // relative to the folder
    };
    // The order matters: chain.do points to to-kept.do, which exists only once the first case has
    // run. Both end at sub/kept.do, so the contents carry the link's name and the second case
    // cannot pass on what the first one wrote.
    const Case cases[] = {
        {"to-kept.do", "sub/kept.do", "sub/kept.do"},
        {"chain.do", "to-kept.do", "sub/kept.do"},
        {"dangling.do", "sub/new.do", "sub/new.do"},
        {"absolute.do", (folder_ / "sub/abs.do").string(), "sub/abs.do"},
        {"via-dangling.do", "dangling-too.do", "sub/later.do"},
    };
    // A relative target is resolved from the folder that holds the link, not from the working
    // directory. With this link in place, via-dangling.do needs two steps to reach a file that
    // does not exist yet.
    fs::create_symlink("sub/later.do", folder_ / "dangling-too.do");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const fs::path link = folder_ / c.link;
        fs::create_symlink(c.pointsTo, link);
        const std::string contents = std::string("saved through ") + c.link + "\n";
        ASSERT_TRUE(ReplaceFileContents(link.string(), contents));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), c.pointsTo);
        EXPECT_TRUE(fs::is_regular_file(folder_ / c.target));
        EXPECT_EQ(Read(folder_ / c.target), contents);
    }
}

// Following a.do leads to b.do and back again, so no file can ever be reached. The save has to
// give up and must not put a regular file in place of either link.
TEST_F(FileReplace, LinkLoopFails)
{
    fs::create_symlink("b.do", folder_ / "a.do");
    fs::create_symlink("a.do", folder_ / "b.do");
    EXPECT_FALSE(ReplaceFileContents((folder_ / "a.do").string(), "x\n"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "a.do"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "b.do"));
}

TEST_F(FileReplace, ReplacedFileKeepsOwnerGroupAndMode)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser can make a file of another owner here";
    const fs::path file = folder_ / "theirs.do";
    Write(file, "old\n");
    ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    const ino_t inode = Stat(file).st_ino;

    ASSERT_TRUE(ReplaceFileContents(file.string(), "new\n"));
    const struct stat after = Stat(file);
    // A file with a single link in a writable folder is replaced by a new one, which is why owner,
    // group and mode have to be carried over and are checked below.
    EXPECT_NE(after.st_ino, inode);  // still the atomic replace
    EXPECT_EQ(after.st_uid, kNobody);
    EXPECT_EQ(after.st_gid, kNobody);
    // st_mode also holds the file type, and the mask leaves just the permission and set-id bits to
    // compare.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(Read(file), "new\n");
}

// A user who may write the file but not replace it (the folder takes no new
// file, or the file belongs to someone else) still saves, in place. As the
// superuser the save runs as another user in a child process.
TEST_F(FileReplace, FileThatMayOnlyBeWrittenIsWrittenInPlace)
{
    struct Case {
        const char* what;
        fs::perms folder;
        bool needsOtherUser;
    };
    // In the first case the folder refuses a new file. In the second the folder is open to all,
    // and what stands in the way is that root owns the file while the child runs as kNobody.
    const Case cases[] = {
        {"read-only folder", fs::perms::owner_read | fs::perms::owner_exec |
                                 fs::perms::others_read | fs::perms::others_exec, false},
        {"another user's file", fs::perms::all, true},
    };
    const bool root = geteuid() == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsOtherUser && !root)
            continue;  // an ordinary user cannot make a file of another owner
        const fs::path file = folder_ / "list.do";
        // The previous round may have left the folder read-only, so it is opened up before the old
        // file is removed and a new one written.
        fs::permissions(folder_, fs::perms::all);
        fs::remove(file);
        // If the rewrite in place did not cut the file to its new length, the tail of this longer
        // text would show up in the final comparison.
        Write(file, "old contents, longer than the new\n");
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::others_read | fs::perms::others_write);
        const struct stat before = Stat(file);
        fs::permissions(folder_, c.folder);

        // The statement runs in a child process, so giving up root there does not affect this one.
        // The group is changed first because after setuid the process may no longer change it.
        // Exit code 2 means the switch of user failed, 1 that the save failed.
        EXPECT_EXIT(
            {
                if (root && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
                    std::_Exit(2);
                std::_Exit(ReplaceFileContents(file.string(), "new\n") ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
        const struct stat after = Stat(file);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(Read(file), "new\n");
    }
}

}  // namespace
