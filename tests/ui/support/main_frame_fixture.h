#pragma once
// The common ground of the widget tests that drive the whole window: a shown
// main frame with scripted dialogs (nothing may block on a real one) and a
// settings store in a temporary folder.
#include <gtest/gtest.h>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ui/common/user_dialogs.h"
#include "ui/shell/main_frame.h"
#include "ui/support/scripted_dialogs.h"
#include "ui/wave/quorlin_view.h"

class MainFrameFixture : public testing::Test {
protected:
    // Call first from SetUp, with ASSERT_NO_FATAL_FAILURE.
    void ShowFrame(QSize size)
    {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        frame = std::make_unique<CMainFrame>();
        installer = std::make_unique<DialogsInstaller>(dialogs);
        frame->resize(size);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        view = frame->View();
    }

    void TearDown() override
    {
        installer.reset();
        frame.reset();
    }

    // Writes `text` to a file of that name in the test's folder; returns its path.
    QString WriteFile(const QString& name, const std::string& text)
    {
        const QString path = dir.filePath(name);
        std::ofstream(path.toStdString(), std::ios::binary) << text;
        return path;
    }

    // Shows rows given by dotted net name (each must name one net of the
    // loaded design), or comments when they start with '#'.
    void ShowRows(const std::vector<std::string>& rows)
    {
        SignalDatabase& db = view->m_database;
        for (const std::string& row : rows) {
            if (row[0] == '#') {
                view->m_traces.AppendComment(row.substr(1));
                continue;
            }
            const size_t dot = row.rfind('.');
            const std::string scope = row.substr(0, dot);
            const std::string name = row.substr(dot + 1);
            db.ResetToTop();
            std::stringstream parts(scope);
            for (std::string part; std::getline(parts, part, '.');)
                ASSERT_EQ(db.EnterScope(part), 0) << part;
            int node = -1;
            for (const char* net = db.FirstNet(); net; net = db.NextNet())
                if (name == net)
                    node = db.GetLastNet();
            ASSERT_GE(node, 0) << row;
            view->m_traces.Append(node, name, scope);
        }
        view->MeasureContent(CQuorlinView::kLayoutAll);
        view->RedrawWave();
        view->PaintAll();
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<DialogsInstaller> installer;
    CQuorlinView* view = nullptr;
};
