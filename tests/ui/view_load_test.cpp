// Loading a VCD file into the view: the loading dialog, the emptied list,
// the title and the remembered directory.
#include <QApplication>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ui/common/app_settings.h"
#include "ui/shell/loading_dlg.h"
#include "ui/support/scripted_dialogs.h"
#include "ui/wave/quorlin_view.h"

namespace {

// Loads small generated VCD files into a real view and checks what a load resets, keeps and
// remembers. WriteVcd puts each file into the test's temporary directory, which also holds the
// settings, while ScriptedDialogs stands in for the user and records messages and progress. The
// view reaches its loading display through m_loadProgress, which is null outside a load, so the
// progress tests call the database's callback directly, with and without a display behind it.
// Printing to a PDF file is checked last.
class ViewLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        view.resize(800, 300);
        view.show();
        QApplication::processEvents();
    }

    // A file of `changes` toggles of one net, one per time step.
    QString WriteVcd(const char* name, int changes)
    {
        QString text = "$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! clk $end\n"
                       "$upscope $end\n$enddefinitions $end\n";
        // Times go up in tens from 0 and the value alternates, so 3 changes give 0 at #0, 1 at #10
        // and 0 at #20. The last time is (changes - 1) * 10.
        for (int t = 0; t < changes; ++t)
            text += QStringLiteral("#%1\n%2!\n").arg(t * 10).arg(t % 2);
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    // Declaration order matters: the view is built after the dialogs are installed, and it is
    // destroyed first, while they and the directory still exist.
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    DialogsInstaller installed{dialogs};
    CQuorlinView view;
};

TEST_F(ViewLoadTest, FreshViewReadsDirectoriesWithHomeAsDefault)
{
    EXPECT_EQ(view.m_vcdDir, QDir::homePath().toStdString());
    EXPECT_EQ(view.m_configDir, QDir::homePath().toStdString());
    EXPECT_EQ(view.m_zoom, 1.0f);
    EXPECT_EQ(view.m_insertPoint, 0);
    EXPECT_EQ(view.m_pSelector, nullptr);
}

TEST_F(ViewLoadTest, LoadShowsProgressThenTheWholeFile)
{
    const QString path = WriteVcd("big.vcd", 3000);
    // Leave a row, a clipboard entry, a zoom and a scroll position behind, so that the empty and
    // default values expected after the load show a real reset.
    view.m_traces.AppendComment("old row");
    view.m_traces.SelectAll();
    view.m_traces.CopySelected();
    view.m_insertPoint = 1;
    view.m_zoom = 8.0f;
    view.m_timeScroll.pos = 300;
    view.m_cursorTime = {1234, 55};

    ASSERT_TRUE(view.LoadVcdFile(path));
    // The reader's steps reached the loading display, which is gone again.
    EXPECT_FALSE(dialogs.progressDrawn.empty());
    EXPECT_FALSE(dialogs.progressShown);
    EXPECT_EQ(view.m_loadProgress, nullptr);
    EXPECT_EQ(view.window()->windowTitle(), path + " - Quorlin");
    EXPECT_EQ(view.m_traces.GetCount(), 0);
    EXPECT_EQ(view.m_traces.GetClipboardCount(), 0);
    EXPECT_EQ(view.m_insertPoint, 0);
    EXPECT_EQ(view.m_zoom, 1.0f);
    EXPECT_EQ(view.m_timeScroll.pos, 0);
    EXPECT_EQ(view.m_timeScroll.page, 10000);
    // 3000 changes, the last at 2999 * 10.
    EXPECT_EQ(view.m_database.window.endTime, 29990);
    EXPECT_EQ(view.m_cursorTime[0], 1234);  // loading keeps the cursors
    EXPECT_EQ(view.m_cursorTime[1], 55);
    EXPECT_EQ(view.m_vcdDir, dir.path().toStdString());
    EXPECT_EQ(ReadDirectorySetting(kVcdDirKey), dir.path().toStdString());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ViewLoadTest, FailedLoadSaysSoButStillNamesTheFile)
{
    // Nothing creates this file, so the load fails, yet its directory exists and is still
    // remembered.
    const QString path = dir.filePath("absent.vcd");
    EXPECT_FALSE(view.LoadVcdFile(path));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].startsWith("Can't parse " + path + " correctly\n"));
    EXPECT_EQ(dialogs.messagesOverProgress, std::vector<bool>{false});  // the loading display went first
    EXPECT_EQ(view.window()->windowTitle(), path + " - Quorlin");
    EXPECT_EQ(ReadDirectorySetting(kVcdDirKey), dir.path().toStdString());
    EXPECT_FALSE(dialogs.progressShown);
    // Still usable: a good file loads afterwards.
    EXPECT_TRUE(view.LoadVcdFile(WriteVcd("good.vcd", 10)));
}

TEST_F(ViewLoadTest, ProgressWithoutDialogDrawsNothing)
{
    // The installed callback must not reach a dialog that does not exist.
    ASSERT_NE(view.m_database.progress, nullptr);
    EXPECT_EQ(view.m_loadProgress, nullptr);
    EXPECT_EQ(view.m_database.progress(50), 0);
    // Calling the database directly bypasses LoadVcdFile, so the callback has no display to draw
    // on while the file is read.
    EXPECT_EQ(view.m_database.LoadVcd(WriteVcd("direct.vcd", 2500).toStdString()), 0);
}

TEST_F(ViewLoadTest, ProgressIsClampedToTheBar)
{
    CLoadingDlg dialog;
    dialog.show();
    QApplication::processEvents();
    // The view gets a real dialog here instead of the recorded one, so the drawn pixels can be
    // checked.
    view.m_loadProgress = &dialog;
    const int y = 20;
    // The bar keeps 10 pixels free at each side: its columns run from 10 to width - 11. 250
    // percent must fill it exactly to that last column, and -40 must leave even column 10 grey.
    const int right = dialog.width() - 11;
    view.m_database.progress(250);
    EXPECT_EQ(dialog.Surface().pixelColor(right, y), QColor(0, 255, 0));
    EXPECT_NE(dialog.Surface().pixelColor(right + 1, y), QColor(0, 255, 0));
    QTest::qWait(CLoadingDlg::kPaintIntervalMilliseconds + 10);  // the dialog paints at most once an interval
    view.m_database.progress(-40);
    EXPECT_EQ(dialog.Surface().pixelColor(10, y), QColor(128, 128, 128));
    EXPECT_NE(dialog.Surface().pixelColor(9, y), QColor(128, 128, 128));
    // The dialog is local and dies before the fixture's view, which must not keep a pointer to it.
    view.m_loadProgress = nullptr;
}

TEST_F(ViewLoadTest, PrintingGivesOneBlankPage)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath("out.pdf");
    printer.setOutputFileName(pdf);
    view.PrintPages(&printer);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The character after "/Page" keeps the "/Pages" tree node out of the count; a page entry may
    // be followed by a newline or a space, so both forms are added up.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 1);
}

}  // namespace
