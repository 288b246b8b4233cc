#pragma once
// The images the windows draw into before Qt shows them. Each is made at the
// screen's device pixel ratio, so that on a 2x screen texts and lines are
// drawn at full resolution while every painter on it works in the same
// logical pixels as the widget.
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>
#include <cmath>

// An image for `widget` of `size` logical pixels (at least 1 x 1), at the
// widget's device pixel ratio and logical dots per inch, filled with `fill`.
inline QImage MakeBackingImage(const QWidget& widget, QSize size, const QColor& fill)
{
    const double ratio = widget.devicePixelRatioF();
    const QSize logical = size.expandedTo(QSize(1, 1));
    QImage image(static_cast<int>(std::ceil(logical.width() * ratio)),
                 static_cast<int>(std::ceil(logical.height() * ratio)), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    // Point sizes on the image come out as on the screen.
    image.setDotsPerMeterX(static_cast<int>(std::lround(widget.logicalDpiX() / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(widget.logicalDpiY() / 0.0254)));
    image.fill(fill);
    return image;
}

// Copies the logical rectangle `area` of `image` to the same place of `screen`.
inline void ShowBackingImage(QPainter& screen, const QImage& image, const QRect& area)
{
    const double ratio = image.devicePixelRatio();
    const QRectF source(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio);
    screen.drawImage(QRectF(area), image, source);
}
