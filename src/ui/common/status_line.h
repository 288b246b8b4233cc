#pragma once
// The message pane of the main window's status bar, as the views write to it.
#include <QString>

class StatusLine {
public:
    virtual ~StatusLine() = default;
    virtual QString Message() const = 0;
    virtual void ShowMessage(const QString& text) = 0;
    virtual void ClearMessage() = 0;
};
