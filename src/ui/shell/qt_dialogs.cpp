/*
 * Puts each question to the user in a modal Qt dialog and turns the answer into a plain value: a
 * path, a comment, a yes or no. The two file questions share RunFileDialog and differ only in the
 * accept mode. Dialogs that ask are local objects: exec() returns once they are closed, and the
 * answer is read before they go out of scope. The load display differs, as it is shown without
 * exec() and handed to the caller, who owns it and ends it by destroying it.
 */
#include "ui/shell/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "ui/shell/about_dlg.h"
#include "ui/shell/comment_dlg.h"
#include "ui/shell/help_dlg.h"
#include "ui/shell/loading_dlg.h"

namespace {

QString RunFileDialog(const FileRequest& request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.directory);
    dialog.setAcceptMode(mode);
    // ExistingFile makes Qt refuse a name that is not there; AnyFile lets a save name a new file.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilters(request.filters);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    // Cancelling and an empty selection both come back as an empty string.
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
    // Only a dialog that was not accepted gives nullopt; accepted text is returned even when it is
    // empty.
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

bool QtUserDialogs::AskPrint(QPrinter& printer)
{
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

void QtUserDialogs::ShowPrintPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paint)
{
    QPrintPreviewDialog preview(&printer, QApplication::activeWindow());
    // Qt emits paintRequested whenever the preview needs its pages, so paint may run several
    // times, or again after a settings change, before exec() returns.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, paint);
    preview.exec();
}

void QtUserDialogs::AskPageSetup(QPrinter& printer)
{
    QPageSetupDialog dialog(&printer, QApplication::activeWindow());
    dialog.exec();
}

std::unique_ptr<LoadProgress> QtUserDialogs::ShowLoadProgress(QWidget& window)
{
    auto loading = std::make_unique<CLoadingDlg>();
    // Puts the dialog's centre on the window's: a window of 800 by 600 at (100, 100) has its
    // centre at (499, 399), a 300 by 100 dialog has its own at (149, 49), so it moves to (350,
    // 350).
    if (window.isVisible())
        loading->move(window.geometry().center() - loading->rect().center());
    // The load blocks the event loop: the dialog must be on screen before it starts.
    loading->ShowExposed();
    loading->DrawProgress(0);
    return loading;
}
