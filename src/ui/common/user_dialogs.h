#pragma once
// Every modal question the program asks goes through one UserDialogs: file
// dialogs, message boxes, the comment prompt, the help text and the about
// box. The program uses the real Qt dialogs; a test installs a scripted fake
// (ScriptedDialogs) so that nothing ever blocks on a modal window.
#include <QString>
#include <QStringList>
#include <optional>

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
};

// The real Qt dialogs.
class QtUserDialogs final : public UserDialogs {
public:
    QString AskOpenFile(const FileRequest& request) override;
    QString AskSaveFile(const FileRequest& request) override;
    void ShowMessage(const QString& text) override;
    std::optional<QString> AskComment() override;
    void ShowHelp(const QString& helpText) override;
    void ShowAbout() override;
};

// The dialogs in use: the last ones installed, else the real Qt dialogs.
UserDialogs& Dialogs();

// Installs `dialogs` for the lifetime of this object, restoring the previous
// ones afterwards. The main frame installs its own; tests install fakes.
class DialogsInstaller {
public:
    explicit DialogsInstaller(UserDialogs& dialogs);
    ~DialogsInstaller();
    DialogsInstaller(const DialogsInstaller&) = delete;
    DialogsInstaller& operator=(const DialogsInstaller&) = delete;

private:
    UserDialogs* m_previous;
};
