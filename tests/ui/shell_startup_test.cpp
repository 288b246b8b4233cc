// Settings store, command line and the screenshot run of the example.
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ui/common/app_settings.h"
#include "ui/common/help_texts.h"
#include "ui/shell/command_line.h"
#include "ui/shell/startup.h"
#include "ui/support/scripted_dialogs.h"

namespace {

// Tests what happens between program start and the first picture: the settings store, the parsing
// of arguments and whole runs in screenshot mode. SettingsTest sends the store to a temporary
// folder, and ScreenshotTest builds on it and adds scripted dialogs, so a full run touches neither
// the user's settings nor a real dialog. A CommandLine, parsed or filled in by hand, goes to
// RunQuorlin, whose outcome is judged by exit status, image file, stored settings and recorded
// dialog messages. The parsing test needs no fixture.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without a
        // usable folder.
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    }
    QTemporaryDir dir;
};

TEST_F(SettingsTest, DirectoriesRoundTripInAPlainGeneralSection)
{
    // Nothing has been stored yet, so both keys must fall back to the home directory.
    EXPECT_EQ(ReadDirectorySetting(kVcdDirKey), QDir::homePath().toStdString());
    EXPECT_EQ(ReadDirectorySetting(kConfigDirKey), QDir::homePath().toStdString());

    WriteDirectorySetting(kVcdDirKey, "/data/dumps");
    WriteDirectorySetting(kConfigDirKey, "/data/configs with blanks");
    EXPECT_EQ(ReadDirectorySetting(kVcdDirKey), "/data/dumps");
    EXPECT_EQ(ReadDirectorySetting(kConfigDirKey), "/data/configs with blanks");

    // QSettings objects on the same file share their data within a process, so syncing this one
    // puts pending changes on disk before the file is read as plain text.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Ostrevane", "Quorlin").sync();
    QFile file(dir.filePath("Ostrevane/Quorlin.conf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("[General]\n")) << text.toStdString();
    // The value is part of the search because "FilePath=" alone would also match inside the
    // "DoFilePath=" line.
    EXPECT_TRUE(text.contains("FilePath=/data/dumps\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("DoFilePath=")) << text.toStdString();
}

// A store of the wrong kind never blocks or stops the program: it is reported
// once, reading gives the defaults, and writing leaves it as it was.
TEST_F(SettingsTest, UnusableStoreIsReportedOnceAndLeftAlone)
{
    // `make` puts the unusable object at the store's path, and `report` is a fragment the message
    // must contain. The lambdas capture nothing, which lets them convert to plain function
    // pointers.
    struct Case {
        const char* what;
        void (*make)(const QString& store);
        const char* report;
    };
    const Case cases[] = {
        {"a FIFO", [](const QString& store) { ASSERT_EQ(mkfifo(qPrintable(store), 0600), 0); },
         "is not a regular file"},
        {"a folder", [](const QString& store) { ASSERT_TRUE(QDir().mkpath(store)); },
         "is not a regular file"},
        {"a link to a FIFO",
         [](const QString& store) {
             // Opening a FIFO for reading normally waits for a writer, so a store that followed
             // this link blindly could hang the program.
             ASSERT_EQ(mkfifo(qPrintable(store + ".fifo"), 0600), 0);
             ASSERT_TRUE(QFile::link(store + ".fifo", store));
         },
         "links to no regular file"},
        {"a dangling link",
         [](const QString& store) { ASSERT_TRUE(QFile::link(store + ".missing", store)); },
         "links to no regular file"},
        {"a stale lock that is a folder",
         [](const QString& store) {
             // Here the store itself is good and only its lock is broken: a folder occupies the
             // name that QSettings uses for its lock file.
             QFile file(store);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("[General]\nFilePath=/stored\n");
             file.close();
             ASSERT_TRUE(QDir().mkpath(store + ".lock"));
         },
         "is locked by"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a new folder and so a new store path. Each expects its own report, so
        // "once" means once per store, not once per process.
        QTemporaryDir caseDir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, caseDir.path());
        // The parent folder must exist first, since neither mkfifo nor a link creates it.
        ASSERT_TRUE(QDir().mkpath(caseDir.filePath("Ostrevane")));
        const QString store = caseDir.filePath("Ostrevane/Quorlin.conf");
        c.make(store);
        const QFileInfo before(store);

        ::testing::internal::CaptureStderr();
        const std::string first = ReadDirectorySetting(kVcdDirKey);
        WriteDirectorySetting(kVcdDirKey, "/written");
        const std::string second = ReadDirectorySetting(kVcdDirKey);
        const std::string report = ::testing::internal::GetCapturedStderr();

        // A readable store behind a broken lock is still read.
        const std::string expected =
            before.isFile() && !before.isSymLink() ? "/stored" : QDir::homePath().toStdString();
        EXPECT_EQ(first, expected);
        // The second read must match the first, so "/written" may not linger in memory either.
        // That is "/stored" for the locked store and the home directory for the other four.
        EXPECT_EQ(second, expected);
        const QFileInfo after(store);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.size(), before.size());
        const std::string line = "quorlin: settings not used: " + store.toStdString() + " ";
        // The message must open the output, at position 0. The search from position 1 below skips
        // that one and finds only a repeat.
        EXPECT_EQ(report.find(line), 0u) << report;
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
        EXPECT_EQ(report.find(line, 1), std::string::npos) << "reported twice: " << report;
    }
}

TEST_F(SettingsTest, LinkToARegularFileIsWrittenThrough)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Ostrevane")));
    const QString target = dir.filePath("kept-elsewhere.conf");
    // Creates an empty target. Without it the link would dangle, which is one of the unusable
    // stores above.
    QFile(target).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(target, dir.filePath("Ostrevane/Quorlin.conf")));

    WriteDirectorySetting(kVcdDirKey, "/through");
    EXPECT_EQ(ReadDirectorySetting(kVcdDirKey), "/through");
    // Saving by renaming a new file over the store would replace the link, so the link must
    // survive and the target must hold the value.
    EXPECT_TRUE(QFileInfo(dir.filePath("Ostrevane/Quorlin.conf")).isSymLink());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("FilePath=/through"));
}

TEST(CommandLineTest, Parsing)
{
    // Without --size the result is 1200x800. A size needs two positive numbers, so "640", "0x480"
    // and "-3x4" are errors, as are an option lacking its value, an unknown option and a second
    // dump file.
    struct Case {
        QStringList args;
        QString vcd, config, screenshot;
        QSize size;
        bool help;
        bool error;
    } cases[] = {
        {{}, "", "", "", {1200, 800}, false, false},
        {{"a.vcd"}, "a.vcd", "", "", {1200, 800}, false, false},
        {{"a.vcd", "--config", "b.do", "--screenshot", "o.png", "--size", "640x480"},
         "a.vcd", "b.do", "o.png", {640, 480}, false, false},
        {{"--screenshot", "o.png", "a.vcd"}, "a.vcd", "", "o.png", {1200, 800}, false, false},
        {{"--help"}, "", "", "", {1200, 800}, true, false},
        {{"--size", "640"}, "", "", "", {1200, 800}, false, true},
        {{"--size", "0x480"}, "", "", "", {1200, 800}, false, true},
        {{"--size", "-3x4"}, "", "", "", {1200, 800}, false, true},
        {{"--config"}, "", "", "", {1200, 800}, false, true},
        {{"--bogus"}, "", "", "", {1200, 800}, false, true},
        {{"a.vcd", "b.vcd"}, "a.vcd", "", "", {1200, 800}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        std::vector<std::string> args;
        for (const QString& arg : c.args)
            args.push_back(arg.toStdString());
        const CommandLine line = ParseCommandLine(args);
        EXPECT_EQ(!line.error.isEmpty(), c.error) << line.error.toStdString();
        // After an error the other fields are not compared, so the values in the error rows of the
        // table are only fillers.
        if (c.error)
            continue;
        EXPECT_EQ(line.vcdFile, c.vcd.toStdString());
        EXPECT_EQ(line.configFile, c.config.toStdString());
        EXPECT_EQ(line.screenshot, c.screenshot);
        EXPECT_EQ(line.size, c.size);
        EXPECT_EQ(line.help, c.help);
    }
    EXPECT_TRUE(UsageText().startsWith("usage: quorlin [FILE.vcd] [--config FILE.do]"));
}

class ScreenshotTest : public SettingsTest {
protected:
    // Fills the structure directly, bypassing the parser; an empty name means no file. The size
    // differs from the 1200x800 default, so an image of 1000x600 shows that the request was
    // honoured.
    CommandLine Line(const QString& vcd, const QString& config)
    {
        CommandLine line;
        line.vcdFile = vcd.toStdString();
        line.configFile = config.toStdString();
        line.screenshot = dir.filePath("shot.png");
        line.size = QSize(1000, 600);
        return line;
    }
    ScriptedDialogs dialogs;  // nothing may reach a real dialog
    DialogsInstaller installed{dialogs};
};

TEST_F(ScreenshotTest, ExampleWithItsConfiguration)
{
    const CommandLine line =
        Line(QUORLIN_EXAMPLES "/demo.vcd", QUORLIN_EXAMPLES "/demo.do");
    ASSERT_EQ(RunQuorlin(line), 0);
    QImage shot(line.screenshot);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(1000, 600));
    // Traces were drawn: the level pen's green is on the picture.
    int green = 0;
    // Each comparison adds 0 or 1, and only pure green counts, not blended shades. The limit of
    // 500 is under a thousandth of the 600,000 pixels, so it proves drawing without fixing the
    // exact picture.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            green += shot.pixelColor(x, y) == QColor(0, 255, 0);
    EXPECT_GT(green, 500);
    EXPECT_TRUE(dialogs.messages.empty());
}

// Names as bytes: one that is not UTF-8 opens, from the command line and
// --config; a relative one is made absolute (the title and the remembered
// directory say where the file is).
TEST_F(ScreenshotTest, FileNamesAreBytesMadeAbsolute)
{
    // The byte f6 followed by "l" is not valid UTF-8 and would not survive a trip through QString,
    // hence std::string and std::filesystem here. A hex escape also swallows any hex digits after
    // it, so take care when changing the letter that follows.
    const std::string folder = dir.path().toStdString() + "/f\xf6lder";  // a Latin-1 o umlaut
    std::filesystem::create_directory(folder);
    const std::string latin1 = folder + "/d\xe9mo.vcd";  // "demo" with a Latin-1 e acute
    const std::string config = folder + "/l\xefst.do";
    std::filesystem::copy_file(QUORLIN_EXAMPLES "/demo.vcd", latin1);
    std::filesystem::copy_file(QUORLIN_EXAMPLES "/demo.do", config);
    // The working directory belongs to the whole process. It is restored right after the run,
    // before any check, and before the folder is removed.
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    // The dump and the configuration are given relative to the folder just entered, while the
    // screenshot path is absolute and lands outside it.
    const CommandLine line = ParseCommandLine({"d\xe9mo.vcd", "--config", "l\xefst.do", "--screenshot",
                                               dir.filePath("shot.png").toStdString()});
    const int status = RunQuorlin(line);
    std::filesystem::current_path(started);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(dialogs.messages.empty());
    // The settings keep the names byte for byte.
    EXPECT_EQ(ReadDirectorySetting(kVcdDirKey), folder);
    // Exactly one entry is expected, with its full path: the configuration file must not join the
    // recent files.
    EXPECT_EQ(ReadPathsSetting(kRecentFilesKey), std::vector<std::string>{latin1});
    // Qt's folder removal cannot name them.
    std::filesystem::remove_all(folder);
}

TEST_F(ScreenshotTest, FailuresExitNonZeroWithoutAScreenshot)
{
    EXPECT_NE(RunQuorlin(Line(dir.filePath("missing.vcd"), "")), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("shot.png")));
    // The dump loads here and could be drawn, yet a missing configuration must still fail the run
    // and leave no image.
    EXPECT_NE(RunQuorlin(Line(QUORLIN_EXAMPLES "/demo.vcd", dir.filePath("missing.do"))), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("shot.png")));
    // The scripted dialogs saw nothing: screenshot mode reports on stderr.
    EXPECT_TRUE(dialogs.messages.empty());

    // With no dump or configuration to go wrong, the failure has to come from saving into a folder
    // that does not exist.
    CommandLine unwritable = Line("", "");
    unwritable.screenshot = dir.filePath("no/such/folder/shot.png");
    EXPECT_NE(RunQuorlin(unwritable), 0);
}

}  // namespace
