#pragma once
// Dialog templates are laid out in dialog units of an 8-point "MS Sans
// Serif": a horizontal unit is a quarter of its 6-pixel average character
// width, a vertical unit an eighth of its 13-pixel height.
#include <QPoint>
#include <QRect>
#include <QSize>

inline QPoint DialogPoint(int x, int y)
{
    return QPoint(x * 6 / 4, y * 13 / 8);
}

inline QSize DialogSize(int w, int h)
{
    return QSize(w * 6 / 4, h * 13 / 8);
}

inline QRect DialogRect(int x, int y, int w, int h)
{
    return QRect(DialogPoint(x, y), DialogSize(w, h));
}
