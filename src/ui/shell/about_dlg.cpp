/*
 * Builds a fixed-size dialog with an icon, a version line and a default OK button that closes it;
 * the dialog owns these child widgets as their parent.
 */
#include "ui/shell/about_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "ui/shell/dialog_units.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Quorlin"));
    setFixedSize(DialogSize(235, 63));

    auto* icon = new QLabel(this);
    icon->setGeometry(DialogRect(11, 17, 20, 20));
    icon->setPixmap(QPixmap(QStringLiteral(":/icons/quorlin.xpm")).scaled(icon->size(), Qt::KeepAspectRatio));

    auto* version = new QLabel(QStringLiteral("Quorlin Version 0.09"), this);
    version->setTextFormat(Qt::PlainText);
    // The 4 extra pixels are added below the converted rectangle, making the label taller without
    // moving it.
    version->setGeometry(DialogRect(40, 10, 119, 8).adjusted(0, 0, 0, 4));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(DialogRect(178, 7, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
