/*
 * Asks for one line of text; the caller reads it from m_comment once the dialog has closed with
 * OK.
 */
#include "ui/shell/comment_dlg.h"

#include <QLineEdit>
#include <QPushButton>

#include "ui/shell/dialog_units.h"

CCommentDlg::CCommentDlg(QWidget* parent) : QDialog(parent), m_edit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Enter Comment"));
    setFixedSize(DialogSize(187, 49));
    m_edit->setGeometry(DialogRect(7, 7, 173, 14));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(DialogRect(42, 28, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CCommentDlg::accept);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setGeometry(DialogRect(106, 28, 50, 14));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_edit->setFocus();
}

void CCommentDlg::accept()
{
    // The text is stored before the base class closes the dialog. Cancel goes to reject(), so
    // m_comment keeps its earlier value.
    m_comment = m_edit->text();
    QDialog::accept();
}
