#pragma once
// Every modal question the program asks goes through one UserDialogs: file
// dialogs, message boxes, the comment prompt, the help text, the about box,
// the print dialogs and the loading display. main() installs the real Qt
// dialogs; a test installs a scripted fake so that nothing ever blocks on a
// modal window.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "ui/common/load_progress.h"

class QPrinter;
class QWidget;

struct FileRequest {
    QString title;          // "Open VCD File", ...
    QString directory;      // where the dialog opens
    QStringList filters;    // Qt pattern syntax, first one selected
    QString defaultSuffix;  // added to a typed name without one ("do"); may be empty
};

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // The chosen path, or an empty text when cancelled.
    virtual QString AskOpenFile(const FileRequest& request) = 0;
    virtual QString AskSaveFile(const FileRequest& request) = 0;
    // A modal message with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // The entered comment, or nothing when cancelled.
    virtual std::optional<QString> AskComment() = 0;
    // The help dialog showing `helpText` (before its line-feed conversion).
    virtual void ShowHelp(const QString& helpText) = 0;
    virtual void ShowAbout() = 0;
    // The print dialog for `printer`; true when the user chose to print.
    virtual bool AskPrint(QPrinter& printer) = 0;
    // The print preview of the pages that `paint` draws on the printer it is given.
    virtual void ShowPrintPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paint) = 0;
    virtual void AskPageSetup(QPrinter& printer) = 0;
    // The modeless loading display, over `window`, until the result is
    // destroyed; null when nothing is shown.
    virtual std::unique_ptr<LoadProgress> ShowLoadProgress(QWidget& window) = 0;
};

// Without a user to answer: every message goes to stderr, every question is
// cancelled and nothing is shown.
class ConsoleDialogs final : public UserDialogs {
public:
    QString AskOpenFile(const FileRequest&) override { return {}; }
    QString AskSaveFile(const FileRequest&) override { return {}; }
    void ShowMessage(const QString& text) override;
    std::optional<QString> AskComment() override { return std::nullopt; }
    void ShowHelp(const QString&) override {}
    void ShowAbout() override {}
    bool AskPrint(QPrinter&) override { return false; }
    void ShowPrintPreview(QPrinter&, const std::function<void(QPrinter*)>&) override {}
    void AskPageSetup(QPrinter&) override {}
    std::unique_ptr<LoadProgress> ShowLoadProgress(QWidget&) override { return nullptr; }
};

// The dialogs in use: the last ones installed, else the console's.
UserDialogs& Dialogs();

// Installs `dialogs` for the lifetime of this object, restoring the previous
// ones afterwards. main() installs the Qt dialogs; tests install fakes.
class DialogsInstaller {
public:
    explicit DialogsInstaller(UserDialogs& dialogs);
    ~DialogsInstaller();
    DialogsInstaller(const DialogsInstaller&) = delete;
    DialogsInstaller& operator=(const DialogsInstaller&) = delete;

private:
    UserDialogs* m_previous;
};
