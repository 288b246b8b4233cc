/*
 * Shows a text that is handed over before the dialog opens. SetHelpText converts it and keeps it
 * in m_helpText, and showEvent moves it into the box.
 */
#include "ui/shell/help_dlg.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/shell/dialog_units.h"
#include "ui/shell/help_text.h"

CHelpDlg::CHelpDlg(QWidget* parent) : QDialog(parent), m_edit(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Help"));
    setFixedSize(DialogSize(327, 184));
    m_edit->setObjectName(QStringLiteral("helpText"));
    m_edit->setGeometry(DialogRect(7, 7, 313, 146));
    m_edit->setReadOnly(true);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(DialogRect(140, 163, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* icon = new QLabel(this);
    icon->setGeometry(DialogRect(13, 157, 20, 20));
    icon->setPixmap(QPixmap(QStringLiteral(":/icons/quorlin.xpm")).scaled(icon->size(), Qt::KeepAspectRatio));
}

void CHelpDlg::SetHelpText(const char* text)
{
    // A null text leaves the buffer empty, and showEvent then does not touch the box.
    m_helpText = text ? ConvertHelpText(text) : std::string();
}

void CHelpDlg::showEvent(QShowEvent* event)
{
    // The box shows "\r\n" as a line break; the buffer is released after use.
    if (!m_helpText.empty()) {
        // From here on HelpText() is empty and only ShownText() has the text. Showing the dialog
        // again without a new SetHelpText keeps what the box holds.
        m_edit->setPlainText(QString::fromStdString(m_helpText).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        m_helpText.clear();
    }
    QDialog::showEvent(event);
}

QString CHelpDlg::ShownText() const
{
    return m_edit->toPlainText();
}
