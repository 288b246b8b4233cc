#pragma once
// The wave view's net pictures: one per net and display format, each kept
// with the inputs it was drawn from, so that a picture drawn for other inputs
// is never shown. Only pictures that were drawn take memory.
#include <QFont>
#include <QImage>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "waveform/display_format.h"

// Everything a net picture depends on besides the net's changes.
struct PictureInputs {
    int64_t startTime = 0;  // the visible time range
    int64_t endTime = 0;
    int width = 0;  // the picture's size
    int height = 0;
    int dotsPerMeter = 0;
    double pixelRatio = 1.0;  // device pixels per logical one
    int rowHeight = 0;
    QFont labelFont;
    DisplayFormat format = DisplayFormat::Hex;
    bool operator==(const PictureInputs&) const = default;
};

class NetPictureCache {
public:
    // The picture of `node` drawn from exactly `inputs`, or null.
    const QImage* Find(int node, const PictureInputs& inputs) const;
    // Keeps `picture` as the one of `node` in `inputs.format`, replacing any
    // other; returns the kept picture.
    const QImage* Store(int node, const PictureInputs& inputs, QImage picture);
    // Forgets every picture. A full redraw builds them anew, as the net's
    // changes may differ even where the inputs do not (a new file). Their
    // memory is kept for the next pictures of their size, so that a full
    // redraw neither returns it to the system nor faults it back in.
    void Clear();
    size_t Size() const { return m_pictures.size(); }
    // A picture of `width` by `height` for drawing into: the memory of a
    // forgotten one of that size, else new. Spares of other sizes are dropped
    // when met.
    QImage TakeSpare(int width, int height);

private:
    struct Picture {
        PictureInputs inputs;
        QImage image;
    };
    static uint64_t Key(int node, DisplayFormat format);

    std::unordered_map<uint64_t, Picture> m_pictures;
    std::vector<QImage> m_spares;
};
