// A dump that shrinks, is rewritten or grows while it loads (a simulation run
// again over it): the load fails with a message of ours instead of loading a
// mix of two files, on one thread and on several.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "database/signal_database.h"
#include "test_files.h"

namespace {

enum class Change { Shrink, Rewrite, Grow };

// What the progress callback does to the file the first time it is called.
std::string g_path;
Change g_change = Change::Shrink;
bool g_changed = false;

int ChangeTheFileOnce(int)
{
    if (g_changed)
        return 0;
    g_changed = true;
    struct stat status {};
    stat(g_path.c_str(), &status);
    switch (g_change) {
    case Change::Shrink:
        truncate(g_path.c_str(), status.st_size / 2);
        break;
    case Change::Rewrite: {
        // The same size, other values (every 0 becomes a 1).
        std::string text(static_cast<size_t>(status.st_size), ' ');
        std::FILE* file = std::fopen(g_path.c_str(), "r+b");
        if (file != nullptr && std::fread(text.data(), 1, text.size(), file) == text.size()) {
            for (char& c : text)
                c = c == '0' ? '1' : c;
            std::fseek(file, 0, SEEK_SET);
            std::fwrite(text.data(), 1, text.size(), file);
        }
        if (file != nullptr)
            std::fclose(file);
        break;
    }
    case Change::Grow:
        std::ofstream(g_path, std::ios::app) << "#999999\n1!\n";
        break;
    }
    return 0;
}

// A dump of some thousands of lines, dated a minute ago so that any write
// gives it another modification time.
std::string WriteDump()
{
    std::string text = "$scope module top $end\n$var wire 1 ! a $end\n$var wire 8 \" b $end\n$upscope $end\n"
                       "$enddefinitions $end\n";
    for (int t = 0; t < 20000; ++t) {
        text += '#';
        text += std::to_string(t);
        text += t % 2 ? "\n1!\nb101 \"\n" : "\n0!\nb11 \"\n";
    }
    const std::string path = WriteTestFile("dump.vcd", text);
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 60;
    times[1] = times[0];
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    return path;
}

TEST(FileChange, ADumpChangedWhileItLoadsFails)
{
    const Change changes[] = {Change::Shrink, Change::Rewrite, Change::Grow};
    for (const Change change : changes) {
        for (const int threads : {1, 4}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(change)) + " on " + std::to_string(threads));
            g_path = WriteDump();
            g_change = change;
            g_changed = false;
            SignalDatabase db;
            db.SetProgressCallback(ChangeTheFileOnce);
            db.loadSplit.threads = threads;
            db.loadSplit.minDumpBytes = 0;
            db.loadSplit.chunkBytes = 4096;
            EXPECT_EQ(db.LoadVcd(g_path), -1);
            EXPECT_TRUE(g_changed);
            EXPECT_EQ(db.message, "File " + g_path + " changed while loading");
        }
    }
}

TEST(FileChange, AnUntouchedDumpLoads)
{
    // The same dump and callback, with the file left as it is.
    g_path = WriteDump();
    g_changed = true;
    for (const int threads : {1, 4}) {
        SignalDatabase db;
        db.SetProgressCallback(ChangeTheFileOnce);
        db.loadSplit.threads = threads;
        db.loadSplit.minDumpBytes = 0;
        db.loadSplit.chunkBytes = 4096;
        EXPECT_EQ(db.LoadVcd(g_path), 0);
        EXPECT_EQ(db.message, "");
        EXPECT_EQ(db.records.size(), 2u);
    }
}

}  // namespace
