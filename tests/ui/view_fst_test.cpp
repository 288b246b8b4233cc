// FST files in the view: the same picture as the VCD they were converted
// from, and only the nets shown have their changes read.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ui/support/scripted_dialogs.h"
#include "ui/wave/quorlin_view.h"

namespace {

class ViewFstTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        for (CQuorlinView* view : {&vcdView, &fstView}) {
            view->resize(900, 300);
            view->show();
        }
        QApplication::processEvents();
        // Debian's vcd2fst (package gtkwave) writes the FST.
        const std::string command = "vcd2fst -v '" + demoVcd.toStdString() + "' -f '" + demoFst.toStdString() +
                                    "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    QTemporaryDir dir;
    const QString demoVcd = QStringLiteral(QUORLIN_EXAMPLES "/demo.vcd");
    const QString demoDo = QStringLiteral(QUORLIN_EXAMPLES "/demo.do");
    const QString demoFst = dir.filePath("demo.fst");
    ScriptedDialogs dialogs;
    DialogsInstaller installed{dialogs};
    CQuorlinView vcdView;
    CQuorlinView fstView;
};

TEST_F(ViewFstTest, FstWithADoFileShowsWhatTheVcdShows)
{
    ASSERT_TRUE(vcdView.LoadVcdFile(demoVcd));
    ASSERT_TRUE(fstView.LoadVcdFile(demoFst));
    ASSERT_TRUE(vcdView.OpenConfigFile(demoDo));
    ASSERT_TRUE(fstView.OpenConfigFile(demoDo));
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().toStdString();
    for (CQuorlinView* view : {&vcdView, &fstView}) {
        view->m_cursorTime[0] = 120;  // a time where the values column shows changes
        view->PaintAll();
    }
    EXPECT_GT(fstView.m_traces.GetCount(), 0);
    EXPECT_TRUE(fstView.BackingImage() == vcdView.BackingImage());

    // Reload reads the file again and the nets of the list with it.
    for (CQuorlinView* view : {&vcdView, &fstView}) {
        ASSERT_TRUE(view->OnReload());
        view->PaintAll();
    }
    EXPECT_TRUE(fstView.BackingImage() == vcdView.BackingImage());

    // The nets the .do file does not name are still unread.
    const SignalDatabase& db = fstView.m_database;
    int unread = 0;
    for (int n = 0; n < db.GetNodeCount(); ++n) {
        bool listed = false;
        for (int row = 0; row < fstView.m_traces.GetCount(); ++row)
            listed = listed || fstView.m_traces.GetNode(row) == n;
        if (db.nodes[n].kind == NodeVariable && !listed && !db.changeSource->HasChanges(db.nodes[n].record))
            ++unread;
    }
    EXPECT_GT(unread, 0);
}

TEST_F(ViewFstTest, NetsAddedToTheListAreReadOnceAndShown)
{
    ASSERT_TRUE(fstView.LoadVcdFile(demoFst));
    SignalDatabase& db = fstView.m_database;
    int node = -1;
    for (int n = 0; n < db.GetNodeCount() && node < 0; ++n) {
        if (db.nodes[n].kind == NodeVariable)
            node = n;
    }
    ASSERT_GE(node, 0);
    const SignalRecord& record = db.records[db.nodes[node].record];
    EXPECT_EQ(record.transitionCount(), 0);

    fstView.m_traces.Append(node, db.nodes[node].name, "demo_top");
    ASSERT_TRUE(fstView.LoadShownNets());
    const int read = record.transitionCount();
    EXPECT_GT(read, 0);
    fstView.m_traces.Append(node, db.nodes[node].name, "demo_top");
    ASSERT_TRUE(fstView.LoadShownNets());
    EXPECT_EQ(record.transitionCount(), read);
}

}  // namespace
