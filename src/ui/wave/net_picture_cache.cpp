/*
 * Keeps drawn net pictures in a map and recycles the memory of forgotten ones. Clear moves the
 * images to the spare list, TakeSpare hands one back for drawing, and Store puts the result in the
 * map, where Find returns it only for equal inputs.
 */
#include "ui/wave/net_picture_cache.h"

uint64_t NetPictureCache::Key(int node, DisplayFormat format)
{
    // The format takes the low eight bits and the node those above: node 3 with format value 1
    // gives 0x301. Going through uint32_t keeps a negative node from filling the top bits with its
    // sign.
    return (static_cast<uint64_t>(static_cast<uint32_t>(node)) << 8) | static_cast<uint8_t>(format);
}

// The pointer holds until Clear or until Store replaces the same net and format; adding other
// pictures does not move it.
const QImage* NetPictureCache::Find(int node, const PictureInputs& inputs) const
{
    const auto it = m_pictures.find(Key(node, inputs.format));
    if (it == m_pictures.end() || !(it->second.inputs == inputs))
        return nullptr;
    return &it->second.image;
}

void NetPictureCache::Clear()
{
    for (auto& [key, picture] : m_pictures)
        m_spares.push_back(std::move(picture.image));
    m_pictures.clear();
}

QImage NetPictureCache::TakeSpare(int width, int height)
{
    while (!m_spares.empty()) {
        QImage picture = std::move(m_spares.back());
        m_spares.pop_back();
        if (picture.width() == width && picture.height() == height)
            return picture;
    }
    return QImage(width, height, QImage::Format_RGB32);
}

const QImage* NetPictureCache::Store(int node, const PictureInputs& inputs, QImage picture)
{
    const auto kept = m_pictures.insert_or_assign(Key(node, inputs.format), Picture{inputs, std::move(picture)});
    return &kept.first->second.image;
}
