#pragma once
// The "Enter Comment" dialog: one line of text, OK and Cancel.
#include <QDialog>
#include <QString>

class QLineEdit;

class CCommentDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CCommentDlg(QWidget* parent = nullptr);

    QLineEdit* Edit() const { return m_edit; }
    QString m_comment;  // the text entered, set when OK closes the dialog

public slots:
    void accept() override;

private:
    QLineEdit* m_edit;  // edit 1017
};
