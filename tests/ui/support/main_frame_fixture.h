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
#include <string>

#include "shell/main_frame.h"
#include "shell/scripted_dialogs.h"
#include "shell/user_dialogs.h"
#include "wave/quorlin_view.h"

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

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<DialogsInstaller> installer;
    CQuorlinView* view = nullptr;
};
