/*
 * Declares the dialogs that put the program's questions on screen. The class holds no state, so
 * its calls need no order among themselves; a cancelled question comes back as an empty path,
 * nullopt or false.
 */
#pragma once
// The real Qt dialogs behind UserDialogs, installed by main().
#include "ui/common/user_dialogs.h"

class QtUserDialogs final : public UserDialogs {
public:
    QString AskOpenFile(const FileRequest& request) override;
    QString AskSaveFile(const FileRequest& request) override;
    void ShowMessage(const QString& text) override;
    std::optional<QString> AskComment() override;
    void ShowHelp(const QString& helpText) override;
    void ShowAbout() override;
    bool AskPrint(QPrinter& printer) override;
    void ShowPrintPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paint) override;
    void AskPageSetup(QPrinter& printer) override;
    std::unique_ptr<LoadProgress> ShowLoadProgress(QWidget& window) override;
};
