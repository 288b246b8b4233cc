#include "ui/common/user_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "ui/shell/about_dlg.h"
#include "ui/shell/comment_dlg.h"
#include "ui/shell/help_dlg.h"

namespace {

UserDialogs* g_installed = nullptr;

QString RunFileDialog(const FileRequest& request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.directory);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilters(request.filters);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

}  // namespace

QString QtUserDialogs::AskOpenFile(const FileRequest& request)
{
    return RunFileDialog(request, QFileDialog::AcceptOpen);
}

QString QtUserDialogs::AskSaveFile(const FileRequest& request)
{
    return RunFileDialog(request, QFileDialog::AcceptSave);
}

void QtUserDialogs::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quorlin"), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

std::optional<QString> QtUserDialogs::AskComment()
{
    CCommentDlg dialog(QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.m_comment;
}

void QtUserDialogs::ShowHelp(const QString& helpText)
{
    CHelpDlg dialog;
    dialog.SetHelpText(helpText.toStdString().c_str());
    dialog.exec();
}

void QtUserDialogs::ShowAbout()
{
    CAboutDlg dialog(QApplication::activeWindow());
    dialog.exec();
}

UserDialogs& Dialogs()
{
    static QtUserDialogs qtDialogs;
    return g_installed ? *g_installed : qtDialogs;
}

DialogsInstaller::DialogsInstaller(UserDialogs& dialogs) : m_previous(g_installed)
{
    g_installed = &dialogs;
}

DialogsInstaller::~DialogsInstaller()
{
    g_installed = m_previous;
}
