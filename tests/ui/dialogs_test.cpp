// The loading, help, comment and about dialogs.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegion>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "ui/shell/about_dlg.h"
#include "ui/shell/comment_dlg.h"
#include "ui/shell/help_dlg.h"
#include "ui/shell/help_text.h"
#include "ui/shell/loading_dlg.h"
#include "ui/shell/qt_dialogs.h"

namespace {

// These must equal the dialog's own bar colours, because the tests compare surface pixels with
// them exactly.
const QColor kGreen(0, 255, 0);
const QColor kGrey(128, 128, 128);

// Each test gets a newly built dialog that is already on screen, so no percentage or paint time
// carries over from another test.
class LoadingDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog.show();
        // Handles the events queued by show() first, so that paints counted later come from
        // DrawProgress.
        QApplication::processEvents();
    }
    QColor At(int x, int y) const { return dialog.Surface().pixelColor(x, y); }
    int BarY() const { return 20; }
    int Right() const { return dialog.width() - 10; }  // r - 10, exclusive

    CLoadingDlg dialog;
};

TEST_F(LoadingDialogTest, NothingSoFarDrawsOnlyGrey)
{
    // At 0 % the split falls on the bar's left edge, column 10, so the green part is empty. The
    // checks below pin the bar to columns 10 up to Right() - 1 and rows 15 to 49.
    dialog.DrawProgress(0);
    EXPECT_EQ(At(10, BarY()), kGrey);
    EXPECT_EQ(At(Right() - 1, BarY()), kGrey);
    EXPECT_NE(At(Right(), BarY()), kGrey);  // the span ends at r - 10
    EXPECT_NE(At(9, BarY()), kGrey);
    EXPECT_EQ(At(10, 15), kGrey);
    EXPECT_EQ(At(10, 49), kGrey);
    EXPECT_NE(At(10, 50), kGrey);
}

TEST_F(LoadingDialogTest, HalfWaySplitsTheBar)
{
    dialog.DrawProgress(50);
    // Integer division, as for the drawn bar: at a width of 367, 347 * 50 / 100 is 173, so the
    // split is column 183. Columns 10 to 182 are green and 183 to 356 grey.
    const int split = (dialog.width() - 10 - 10) * 50 / 100 + 10;
    EXPECT_EQ(At(10, BarY()), kGreen);
    EXPECT_EQ(At(split - 1, BarY()), kGreen);
    EXPECT_EQ(At(split, BarY()), kGrey);
    EXPECT_EQ(At(Right() - 1, BarY()), kGrey);
    // " Progress: 50%  " in white on grey cells, its top at b - 40.
    int white = 0;
    for (int y = dialog.height() - 40; y < dialog.height() - 20; ++y)
        for (int x = 40; x < 200; ++x)
            white += At(x, y) == QColor(255, 255, 255);
    // Only a minimum is asked for, since the exact count of pure white pixels depends on how the
    // font is rendered.
    EXPECT_GT(white, 20);
    EXPECT_EQ(At(40, dialog.height() - 39), kGrey);  // the leading blank's cell
}

TEST_F(LoadingDialogTest, CompleteDrawsOnlyGreen)
{
    dialog.DrawProgress(30);
    // Follows the 30 % step at once, so the last step must also cover the grey that step left.
    dialog.DrawProgress(100);
    EXPECT_EQ(At(10, BarY()), kGreen);
    EXPECT_EQ(At(Right() - 1, BarY()), kGreen);
    EXPECT_NE(At(Right(), BarY()), kGreen);
}

// Records the dialog's paint events and the regions they paint.
struct PaintCounter : QObject {
    // The tests read these right after DrawProgress without running the event loop, so they also
    // require that a due step is painted before the call returns.
    int paints = 0;
    QRegion last;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            // Copies the region, since the event is gone once it has been delivered.
            last = static_cast<QPaintEvent*>(event)->region();
        }
        // Lets the event go on to the dialog; returning true would swallow the paint.
        return false;
    }
};

// Painting a step costs far more than reading the bytes between two
// callbacks, so only a new percentage paints the dialog, at most once per
// paint interval, and the end always.
TEST_F(LoadingDialogTest, PaintsOnlyWhenThePercentageChanges)
{
    PaintCounter counter;
    dialog.installEventFilter(&counter);
    for (int percent : {5, 5, 5})
        dialog.DrawProgress(percent);
    EXPECT_EQ(counter.paints, 1);
    // Lets the interval run out, so that only the unchanged percentage can hold back the next
    // call, and the step to 6 is due.
    QTest::qWait(CLoadingDlg::kPaintIntervalMilliseconds + 10);
    dialog.DrawProgress(5);
    EXPECT_EQ(counter.paints, 1);  // the same percentage, however late
    dialog.DrawProgress(6);
    EXPECT_EQ(counter.paints, 2);
    dialog.DrawProgress(7);  // within the same frame: left for the next step
    EXPECT_EQ(counter.paints, 2);
    // Still within the interval that held back 7, yet the end is painted.
    dialog.DrawProgress(100);
    EXPECT_EQ(counter.paints, 3);
    dialog.removeEventFilter(&counter);
}

// After the first step only what changed goes to the screen: the bar
// between the two splits and the text; the rest of the bar stays as drawn.
TEST_F(LoadingDialogTest, LaterStepsRepaintWhatChanged)
{
    PaintCounter counter;
    dialog.installEventFilter(&counter);
    dialog.DrawProgress(20);
    EXPECT_TRUE(counter.last.contains(dialog.rect()));
    // Without this wait the 60 % step could be held back, and counter.last would still be the
    // first step's full region.
    QTest::qWait(CLoadingDlg::kPaintIntervalMilliseconds + 10);
    dialog.DrawProgress(60);
    // At a width of 367 the splits are 69 + 10 = 79 and 208 + 10 = 218, so columns 79 to 217 must
    // be repainted. Columns 78 and 219 must not; 218 may go either way.
    const int from = (dialog.width() - 20) * 20 / 100 + 10;
    const int to = (dialog.width() - 20) * 60 / 100 + 10;
    for (int x = from; x < to; ++x)
        EXPECT_TRUE(counter.last.contains(QPoint(x, BarY()))) << x;
    EXPECT_FALSE(counter.last.contains(QPoint(from - 1, BarY())));
    EXPECT_FALSE(counter.last.contains(QPoint(to + 1, BarY())));
    // Every pixel of the text that differs from the 20 % step is repainted.
    CLoadingDlg before;
    before.show();
    QApplication::processEvents();
    before.DrawProgress(20);
    // Starts just below the bar, whose last row is 49.
    for (int y = 50; y < dialog.height(); ++y)
        for (int x = 0; x < dialog.width(); ++x)
            if (before.Surface().pixel(x, y) != dialog.Surface().pixel(x, y)) {
                EXPECT_TRUE(counter.last.contains(QPoint(x, y))) << x << "," << y;
            }
    dialog.removeEventFilter(&counter);
}

TEST(LoadingDialog, SizedFromItsTemplate)
{
    CLoadingDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Loading File");
    EXPECT_EQ(dialog.size(), QSize(367, 99));  // 245 x 61 dialog units
}

TEST(LoadingDialog, ShownOverTheWindowUntilTheLoadEnds)
{
    QWidget window;
    window.setGeometry(100, 100, 800, 600);
    window.show();
    QApplication::processEvents();
    // Counts the visible loading dialogs among all top-level widgets; the cast gives null for
    // other kinds, which add 0.
    const auto shownLoadingDialogs = [] {
        int shown = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            shown += qobject_cast<CLoadingDlg*>(widget) && widget->isVisible();
        return shown;
    };
    QtUserDialogs dialogs;
    std::unique_ptr<LoadProgress> progress = dialogs.ShowLoadProgress(window);
    ASSERT_NE(progress, nullptr);
    auto* dialog = dynamic_cast<CLoadingDlg*>(progress.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Centred over the window, give or take the platform's frame.
    EXPECT_NEAR(dialog->geometry().center().x(), window.geometry().center().x(), 3);
    EXPECT_NEAR(dialog->geometry().center().y(), window.geometry().center().y(), 3);
    EXPECT_EQ(shownLoadingDialogs(), 1);
    // Destroying the progress object is what ends the display: the dialog must be gone at once,
    // with no events processed in between.
    progress.reset();
    EXPECT_EQ(shownLoadingDialogs(), 0);
}

// What follows a line feed decides its fate, and pairs are taken from the left: in "a\n\n\nb" the
// first two make the paragraph break and the third, followed by a letter, becomes a blank.
TEST(HelpText, Conversion)
{
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    } cases[] = {
        {"single line feed joins", "one\ntwo", "one two"},
        {"blank line is a paragraph break", "one\n\ntwo", "one\r\n\r\ntwo"},
        {"line feed before a tab keeps break and tab", "one\n\ttwo", "one\r\n\ttwo"},
        {"line feed before a blank keeps break and blank", "one\n two", "one\r\n two"},
        {"trailing line feed becomes a blank", "end\n", "end "},
        {"three line feeds", "a\n\n\nb", "a\r\n\r\n b"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertHelpText(c.text), c.expected);
    }
}

TEST(HelpDialog, ShowsTheConvertedTextAndReleasesIt)
{
    CHelpDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Help");
    dialog.SetHelpText("\t\t\tQuorlin\n\nFirst line\nsame paragraph");
    EXPECT_EQ(dialog.HelpText(), "\t\t\tQuorlin\r\n\r\nFirst line same paragraph");
    dialog.show();
    QApplication::processEvents();
    // The shown text has plain line feeds where the converted text had CR LF, and once shown, the
    // dialog's own copy is empty.
    EXPECT_EQ(dialog.ShownText(), "\t\t\tQuorlin\n\nFirst line same paragraph");
    EXPECT_TRUE(dialog.HelpText().empty());

    CHelpDlg empty;
    // A null text counts as an empty one.
    empty.SetHelpText(nullptr);
    empty.show();
    EXPECT_TRUE(empty.ShownText().isEmpty());
}

TEST(CommentDialog, OkTransfersTheTextCancelDoesNot)
{
    {
        CCommentDlg dialog;
        EXPECT_EQ(dialog.windowTitle(), "Enter Comment");
        // exec() blocks until the dialog closes, so the input is queued beforehand and runs once
        // its event loop starts.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.Edit()->setText("clock domain B");
            dialog.accept();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_comment, "clock domain B");
    }
    {
        CCommentDlg dialog;
        QTimer::singleShot(0, &dialog, [&] {
            dialog.Edit()->setText("dropped");
            dialog.reject();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        // The edit field held "dropped", but only accepting copies it to m_comment.
        EXPECT_TRUE(dialog.m_comment.isEmpty());
    }
}

TEST(AboutDialog, NamesTheVersion)
{
    CAboutDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "About Quorlin");
    bool found = false;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        found = found || label->text() == "Quorlin Version 0.09";
    EXPECT_TRUE(found);
    const auto buttons = dialog.findChildren<QPushButton*>();
    // Stops the test here on a wrong count, so buttons[0] is not read from an empty list.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "OK");
}

}  // namespace
