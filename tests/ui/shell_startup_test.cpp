// Settings store, command line and the screenshot run of the example.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ui/common/app_settings.h"
#include "ui/shell/command_line.h"
#include "ui/support/scripted_dialogs.h"
#include "ui/shell/startup.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    }
    QTemporaryDir dir;
};

TEST_F(SettingsTest, DirectoriesRoundTripInAPlainGeneralSection)
{
    EXPECT_EQ(ReadDirectorySetting(kVcdDirKey), QDir::homePath().toStdString());
    EXPECT_EQ(ReadDirectorySetting(kConfigDirKey), QDir::homePath().toStdString());

    WriteDirectorySetting(kVcdDirKey, "/data/dumps");
    WriteDirectorySetting(kConfigDirKey, "/data/configs with blanks");
    EXPECT_EQ(ReadDirectorySetting(kVcdDirKey), "/data/dumps");
    EXPECT_EQ(ReadDirectorySetting(kConfigDirKey), "/data/configs with blanks");

    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Ostrevane", "Quorlin").sync();
    QFile file(dir.filePath("Ostrevane/Quorlin.conf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("[General]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("FilePath=/data/dumps\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("DoFilePath=")) << text.toStdString();
}

TEST(CommandLineTest, Parsing)
{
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
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(!line.error.isEmpty(), c.error) << line.error.toStdString();
        if (c.error)
            continue;
        EXPECT_EQ(line.vcdFile, c.vcd);
        EXPECT_EQ(line.configFile, c.config);
        EXPECT_EQ(line.screenshot, c.screenshot);
        EXPECT_EQ(line.size, c.size);
        EXPECT_EQ(line.help, c.help);
    }
    EXPECT_TRUE(UsageText().startsWith("usage: quorlin [FILE.vcd] [--config FILE.do]"));
}

class ScreenshotTest : public SettingsTest {
protected:
    CommandLine Line(const QString& vcd, const QString& config)
    {
        CommandLine line;
        line.vcdFile = vcd;
        line.configFile = config;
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
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            green += shot.pixelColor(x, y) == QColor(0, 255, 0);
    EXPECT_GT(green, 500);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ScreenshotTest, FailuresExitNonZeroWithoutAScreenshot)
{
    EXPECT_NE(RunQuorlin(Line(dir.filePath("missing.vcd"), "")), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("shot.png")));
    EXPECT_NE(RunQuorlin(Line(QUORLIN_EXAMPLES "/demo.vcd", dir.filePath("missing.do"))), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("shot.png")));
    // The scripted dialogs saw nothing: screenshot mode reports on stderr.
    EXPECT_TRUE(dialogs.messages.empty());

    CommandLine unwritable = Line("", "");
    unwritable.screenshot = dir.filePath("no/such/folder/shot.png");
    EXPECT_NE(RunQuorlin(unwritable), 0);
}

}  // namespace
