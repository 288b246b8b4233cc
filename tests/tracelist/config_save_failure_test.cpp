// Saving a configuration file where the bytes cannot all be written — a full
// disk, a file-size limit, a read-only file system — reports failure and leaves the
// file that was there before exactly as it was, with no temporary file beside it.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tracelist/config_file.h"
#include "tracelist/trace_list.h"

namespace fs = std::filesystem;

namespace {

const char kPrevious[] = "Quorlin Config File\n<Net> top.clk\n<Comment> kept\n";

// Rows whose text is far larger than the small file systems and limits below.
TraceList LargeList()
{
    TraceList list;
    for (int i = 0; i < 4000; ++i)
        list.AppendComment(std::string(100, static_cast<char>('a' + i % 26)));
    return list;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

class ConfigSaveFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quorlin-save-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        target_ = folder_ / "list.do";
    }

    void TearDown() override
    {
        if (mounted_)
            umount2(folder_.c_str(), MNT_DETACH);
        fs::permissions(folder_, fs::perms::owner_all);
        fs::remove_all(folder_);
    }

    // A tmpfs of `size` over the folder; false (with the reason) where this
    // process may not mount.
    bool MountTmpfs(const char* size, std::string& why)
    {
        const std::string options = std::string("size=") + size + ",mode=0700";
        if (mount("quorlin-test", folder_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why = std::string("cannot mount a tmpfs here (") + std::strerror(errno) + ")";
            return false;
        }
        mounted_ = true;
        return true;
    }

    void ExpectPreviousFileIntact()
    {
        EXPECT_EQ(ReadFile(target_), kPrevious);
        EXPECT_EQ(FilesIn(folder_), std::vector<std::string>{"list.do"});
    }

    fs::path folder_;
    fs::path target_;
    bool mounted_ = false;
};

TEST_F(ConfigSaveFailure, FullDiskKeepsThePreviousFile)
{
    std::string why;
    if (!MountTmpfs("64k", why))
        GTEST_SKIP() << why << "; the file-size limit test covers a failing write";
    WriteFile(target_, kPrevious);

    EXPECT_FALSE(WriteConfigFile(target_.string(), LargeList()));
    ExpectPreviousFileIntact();

    // The same folder still takes a list that fits.
    TraceList small;
    small.AppendComment("fits");
    EXPECT_TRUE(WriteConfigFile(target_.string(), small));
    EXPECT_EQ(ReadFile(target_), "Quorlin Config File\n<Comment> fits\n");
}

// A write cut short by the file-size limit fails like one on a full disk, and
// needs no privileges, so it runs everywhere.
TEST_F(ConfigSaveFailure, WriteCutShortKeepsThePreviousFile)
{
    WriteFile(target_, kPrevious);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    const bool saved_ok = WriteConfigFile(target_.string(), LargeList());

    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved_ok);
    ExpectPreviousFileIntact();
}

TEST_F(ConfigSaveFailure, ReadOnlyPlaceKeepsThePreviousFile)
{
    // Root writes through permission bits, so there the folder is made a
    // read-only file system instead.
    std::string why;
    if (geteuid() == 0) {
        if (!MountTmpfs("1m", why))
            GTEST_SKIP() << "running as root and " << why << ": no way to make a folder read-only";
        WriteFile(target_, kPrevious);
        ASSERT_EQ(mount("quorlin-test", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
    } else {
        WriteFile(target_, kPrevious);
        fs::permissions(target_, fs::perms::owner_read);
        fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    }

    TraceList list;
    list.AppendComment("new");
    EXPECT_FALSE(WriteConfigFile(target_.string(), list));
    ExpectPreviousFileIntact();
}

}  // namespace
