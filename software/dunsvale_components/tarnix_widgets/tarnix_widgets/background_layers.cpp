/*
 * Keeps background layers in a stack, reads image files into them and paints them from the bottom
 * up. A change of geometry or image takes the layer's bounds before and after and announces their
 * union, so that both the area left and the area entered are repainted. The compositor passes
 * these signals on as its own. An image is decoded when its path or clip changes, and painting
 * uses the stored pixmap.
 */
#include "tarnix_widgets/background_layers.h"

#include "tarnix_core/util/display_utils.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace Tarnix {

void CompositableLayer::setGeometry(const QRectF &rect)
{
    // QRectF and QPointF compare fuzzily.
    if (rect == m_geometry)
        return;
    const QRectF old = boundingRect();
    m_geometry = rect;
    emit invalidated(old.united(boundingRect()));
}

void CompositableLayer::setPosition(const QPointF &point)
{
    if (point == m_geometry.topLeft())
        return;
    const QRectF old = boundingRect();
    m_geometry.moveTopLeft(point);
    emit invalidated(old.united(boundingRect()));
}

void ImageLayer::setImage(const QString &path, const QRect &clipRect)
{
    // The same path and clip are not read again, even if the file has changed on disk.
    if (path == m_path && clipRect == m_clipRect)
        return;
    const QRectF old = boundingRect();
    m_path = path;
    m_clipRect = clipRect;
    readImage();
    emit invalidated(old.united(boundingRect()));
}

void ImageLayer::setImage(const QString &path)
{
    setImage(path, m_clipRect);
}

void ImageLayer::readImage()
{
    // Cleared first, so that each early return leaves no picture. A missing file leaves an invalid
    // size, while a refused or failed read gives 0 by 0.
    m_pixmap = QPixmap();
    m_imageSize = QSize();
    if (!QFileInfo::exists(m_path))
        return;
    QImageReader reader(m_path);
    // The bytes decide the format, so a JPEG named .png is still read.
    reader.setDecideFormatFromContent(true);
    // A declared size past the bound is refused before anything is decoded.
    const QSize declared = reader.size();
    if (declared.width() > MaximumImageSide || declared.height() > MaximumImageSide) {
        m_imageSize = QImage().size();
        return;
    }
    if (!m_clipRect.isNull()) {
        // A clip of no area, or wholly off the image, reads nothing.
        if (!m_clipRect.isValid() || (declared.isValid() && !m_clipRect.intersects(QRect(QPoint(0, 0), declared)))) {
            m_imageSize = QImage().size();
            return;
        }
        reader.setClipRect(m_clipRect);
    }
    const QImage image = reader.read();
    m_pixmap = QPixmap::fromImage(image);
    m_imageSize = image.size();
}

void ImageLayer::setFitMode(int mode)
{
    if (mode == m_fitMode)
        return;
    const QRectF old = boundingRect();
    m_fitMode = mode;
    const QRectF now = boundingRect();
    if (old != now)
        emit invalidated(old.united(now));
}

QRectF ImageLayer::imageRect() const
{
    // The picture at its own size in the geometry's top left corner: a 40 by 30 image in a
    // geometry at (10, 20) covers (10, 20, 40, 30).
    const QRectF natural(geometry().topLeft(), QSizeF(m_imageSize));
    switch (m_fitMode) {
    case FitNone:
        return natural;
    case FitInside:
    case FitCover: {
        QRectF picture = natural;
        fitRect(geometry(), m_fitMode, picture);
        return picture;
    }
    case FitStretch:
        return geometry();
    default:
        return QRectF();
    }
}

QRectF ImageLayer::boundingRect() const
{
    if (m_fitMode == FitNone) {
        if (!m_imageSize.isValid())
            return QRectF();
        // An unscaled picture may be larger than its geometry, so the bounds are cut: 200 by 30 in
        // a geometry of 100 by 50 gives 100 by 30.
        return imageRect().intersected(geometry());
    }
    return imageRect();
}

void ImageLayer::paint(QPainter *painter)
{
    if (m_pixmap.isNull())
        return;
    painter->drawPixmap(imageRect().toRect(), m_pixmap);
}

void LayerCompositor::append(const std::shared_ptr<CompositableLayer> &layer)
{
    m_layers.push_back(layer);
    connect(layer.get(), &CompositableLayer::invalidated, this, &LayerCompositor::invalidated);
    if (!layer->geometry().isEmpty())
        emit invalidated(layer->geometry());
}

void LayerCompositor::removeLayer(const std::shared_ptr<CompositableLayer> &layer)
{
    if (!layer)
        return;
    const auto end = std::remove(m_layers.begin(), m_layers.end(), layer);
    if (end == m_layers.end())
        return;
    m_layers.erase(end, m_layers.end());
    // The caller may keep the layer alive, and without this its later changes would still reach
    // the compositor.
    disconnect(layer.get(), nullptr, this, nullptr);
    emit invalidated(layer->boundingRect());
}

void LayerCompositor::moveLayer(const std::shared_ptr<CompositableLayer> &layer,
                                const std::shared_ptr<CompositableLayer> &below)
{
    auto it = std::find(m_layers.begin(), m_layers.end(), layer);
    if (!layer || it == m_layers.end())
        return;
    if (layer != below) {
        m_layers.erase(it);
        // Looked up after the erase, which makes earlier iterators useless. A null or unknown
        // layer here means the top. Moving A below C in A, B, C gives B, A, C.
        auto target = below ? std::find(m_layers.begin(), m_layers.end(), below) : m_layers.end();
        m_layers.insert(target, layer);
    }
    emit invalidated(layer->boundingRect());
}

void LayerCompositor::clear()
{
    QRectF area;
    for (const auto &layer : m_layers) {
        area = area.united(layer->geometry());
        disconnect(layer.get(), nullptr, this, nullptr);
    }
    m_layers.clear();
    emit invalidated(area);
}

QRectF LayerCompositor::boundingRect() const
{
    QRectF area;
    for (const auto &layer : m_layers)
        area = area.united(layer->geometry());
    return area;
}

void LayerCompositor::paint(QPainter *painter, const QRectF &exposed)
{
    painter->save();
    for (const auto &layer : m_layers) {
        // Hidden, fully transparent and unexposed layers are skipped before any painter state is
        // set.
        if (!layer->isVisible() || layer->opacity() == 0 || !exposed.intersects(layer->geometry()))
            continue;
        // Replaces the clip of the layer before, as intersecting with it would cut this layer to
        // their overlap. The restore at the end brings back the caller's clip, opacity and mode.
        painter->setClipRect(exposed.intersected(layer->geometry()), Qt::ReplaceClip);
        painter->setOpacity(layer->opacity());
        painter->setCompositionMode(layer->compositionMode());
        layer->paint(painter);
    }
    painter->restore();
}

} // namespace Tarnix
