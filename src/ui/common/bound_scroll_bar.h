#pragma once
// A Qt scroll bar driven by a ScrollState: the state is shown on the bar, and
// the user's actions on the bar move the state, never Qt's own stepping.
#include <QScrollBar>
#include <functional>

#include "ui/common/scroll_model.h"

class BoundScrollBar : public ScrollState {
public:
    // A hidden bar, child of `parent`; `scrolled` runs after every user action
    // that moved the position.
    BoundScrollBar(QWidget& parent, Qt::Orientation orientation, ScrollKind kind,
                   std::function<void()> scrolled);
    BoundScrollBar(const BoundScrollBar&) = delete;
    BoundScrollBar& operator=(const BoundScrollBar&) = delete;

    QScrollBar& Bar() const { return *m_bar; }
    // Puts the state on the bar: positions 0 .. 10000 - page, the thumb as
    // long as the page, the arrows' step and the position.
    void Show();
    // Moves the position by `units` as a user's scrolling does (the wheel):
    // shown on the bar, and `scrolled` runs when it moved.
    void ScrollBy(double units);

private:
    void OnAction(int sliderAction);

    QScrollBar* m_bar;  // owned by the parent
    std::function<void()> m_scrolled;
    bool m_showing = false;  // a bar update of ours, not the user's scrolling
};
