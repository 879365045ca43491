/*
 * Declares the layers behind a plan and the stack that paints them. A layer has a geometry, which
 * is the area it is given, and bounds, which a subclass may narrow to what it really covers. The
 * compositor shares ownership of its layers with the callers that added them, clips each to its
 * geometry and forwards its repaint requests.
 */
#pragma once

#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QRectF>

#include <memory>
#include <vector>

namespace Tarnix {

// One rectangular layer of a plan's background, in scene coordinates.
class CompositableLayer : public QObject
{
    Q_OBJECT
public:
    explicit CompositableLayer(QObject *parent = nullptr) : QObject(parent) {}

    virtual QRectF boundingRect() const { return m_geometry; }
    virtual void paint(QPainter *painter) = 0;

    QRectF geometry() const { return m_geometry; }
    void setGeometry(const QRectF &rect);
    void setPosition(const QPointF &point);

    bool isVisible() const { return m_visible; }
    // Stored without a repaint request, like the opacity and the composition mode; the compositor
    // reads all three when it next paints.
    void setVisible(bool visible) { m_visible = visible; }
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity) { m_opacity = opacity; }
    QPainter::CompositionMode compositionMode() const { return m_compositionMode; }
    void setCompositionMode(QPainter::CompositionMode mode) { m_compositionMode = mode; }

signals:
    void invalidated(const QRectF &rect);

private:
    QRectF m_geometry;
    bool m_visible = true;
    double m_opacity = 1.0;
    QPainter::CompositionMode m_compositionMode = QPainter::CompositionMode_SourceOver;
};

// One image file, or a clipped part of it, placed in the geometry by a fit
// mode.
class ImageLayer : public CompositableLayer
{
    Q_OBJECT
public:
    // The mode is passed and stored as a plain int, and a value outside these four gives the
    // picture an empty rectangle.
    enum FitMode { FitNone = 0, FitInside = 1, FitCover = 2, FitStretch = 3 };

    // Images larger than this on a side are refused as undecodable.
    static constexpr int MaximumImageSide = 16384;

    explicit ImageLayer(QObject *parent = nullptr) : CompositableLayer(parent) {}

    // A null clip reads the whole image. The overload without a clip keeps the one set before.
    void setImage(const QString &path, const QRect &clipRect);
    void setImage(const QString &path);
    void setFitMode(int mode);

    QString path() const { return m_path; }
    QRect clipRect() const { return m_clipRect; }
    const QPixmap &pixmap() const { return m_pixmap; }
    QSize imageSize() const { return m_imageSize; }
    int fitMode() const { return m_fitMode; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter) override;

private:
    QRectF imageRect() const;
    void readImage();

    QString m_path;
    QRect m_clipRect;
    QPixmap m_pixmap;
    // Invalid until a read is tried on an existing file.
    QSize m_imageSize;
    int32_t m_fitMode = FitNone;
};

// The ordered stack of a scene's background layers, bottom first.
class LayerCompositor : public QObject
{
    Q_OBJECT
public:
    explicit LayerCompositor(QObject *parent = nullptr) : QObject(parent) {}

    // The type must derive from CompositableLayer and be constructible without arguments. The new
    // layer goes on top.
    template <class Layer = ImageLayer>
    std::shared_ptr<Layer> addLayer()
    {
        // Made without a QObject parent, since the shared pointers own it and a parent would
        // delete it a second time.
        auto layer = std::make_shared<Layer>();
        append(layer);
        return layer;
    }
    void removeLayer(const std::shared_ptr<CompositableLayer> &layer);
    // Puts the layer directly beneath the second one, or on top when that is null.
    void moveLayer(const std::shared_ptr<CompositableLayer> &layer, const std::shared_ptr<CompositableLayer> &below);
    void clear();

    QRectF boundingRect() const;
    // The exposed area is in scene coordinates, as the geometries are.
    void paint(QPainter *painter, const QRectF &exposed);

    const std::vector<std::shared_ptr<CompositableLayer>> &layers() const { return m_layers; }

signals:
    void invalidated(const QRectF &rect);

private:
    void append(const std::shared_ptr<CompositableLayer> &layer);

    std::vector<std::shared_ptr<CompositableLayer>> m_layers;
};

} // namespace Tarnix

using Tarnix::CompositableLayer;
using Tarnix::ImageLayer;
using Tarnix::LayerCompositor;
