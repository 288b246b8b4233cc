#pragma once
// The "Help" dialog: a long text in a scrolling read-only box and OK.
#include <QDialog>
#include <string>

class QPlainTextEdit;

class CHelpDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CHelpDlg(QWidget* parent = nullptr);

    // Converts `text` for the box (see ConvertHelpText); call before exec().
    void SetHelpText(const char* text);
    const std::string& HelpText() const { return m_helpText; }
    // The box's text as shown.
    QString ShownText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* m_edit;  // edit 1020
    std::string m_helpText;  // held from SetHelpText until the dialog shows
};
