#pragma once
// Scroll state of one of the selector's four bars, on the scroll model that
// both windows share.
#include "ui/common/scroll_model.h"

struct SelectorScroll {
    int pos = 0;
    int page = kScrollUnits;
    float scale = 1.0f;

    // Page and scale for content `total` pixels long seen through `visible`
    // pixels. The position is kept, even where it now lies past the end,
    // until the next scroll action brings it back.
    void Measure(int visible, int total);
    // Pixel offset of the content; 0 whenever everything fits, whatever the
    // stored position.
    int Offset() const;
    // Applies the user's action on the bar: line steps of 200, page steps of
    // a page, the thumb position while it is dragged; clamped to
    // 0 .. 10000 - page. True when the position changed.
    bool Scroll(ScrollAction action, int thumb);
};
