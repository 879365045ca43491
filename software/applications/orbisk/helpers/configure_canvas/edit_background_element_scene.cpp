#include "orbisk/helpers/configure_canvas/edit_background_element_scene.h"

#include "orbisk/helpers/configure_canvas/background_element_property_model.h"

#include "tarnix_widgets/background_layers.h"
#include "tarnix_widgets/dpi.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace {

double levelOfDetail(const QPainter *painter)
{
    const double lod = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    return lod > 0 ? lod : 1.0;
}

} // namespace

// --- the scale line ------------------------------------------------------------

BackgroundElementScaleItem::BackgroundElementScaleItem()
    : m_start(new AntiAliasedGraphicsItem<QGraphicsEllipseItem>(this)),
      m_end(new AntiAliasedGraphicsItem<QGraphicsEllipseItem>(this))
{
    for (QGraphicsEllipseItem *handle : {static_cast<QGraphicsEllipseItem *>(m_start),
                                         static_cast<QGraphicsEllipseItem *>(m_end)}) {
        handle->setRect(-5, -5, 11, 11);
        // The handles keep their screen size at any zoom.
        handle->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        handle->setPen(QPen(QBrush(Qt::black), 2, Qt::SolidLine));
        handle->setBrush(Qt::NoBrush);
    }
}

BackgroundElementScaleItem::~BackgroundElementScaleItem() = default;

QRectF BackgroundElementScaleItem::boundingRect() const
{
    return QRectF(m_line.p1(), m_line.p2()).normalized();
}

void BackgroundElementScaleItem::setLine(const QLineF &line)
{
    prepareGeometryChange();
    m_line = line;
    m_start->setPos(line.p1());
    m_end->setPos(line.p2());
    update();
}

void BackgroundElementScaleItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const double lod = levelOfDetail(painter);
    const double w = dpiScaled(2) / lod;
    QLineF segment = m_line;
    const double length = m_line.length();
    if (length != 0) {
        // Stops short of the handles, whatever the zoom.
        const double t = dpiScaled(6) / lod / length;
        segment = QLineF(m_line.pointAt(t), m_line.pointAt(1 - t));
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(QBrush(Qt::white), w, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(segment);
    QPen dashed(QBrush(Qt::black), w, Qt::CustomDashLine, Qt::FlatCap, Qt::BevelJoin);
    dashed.setDashPattern({2, 2});
    painter->setPen(dashed);
    painter->drawLine(segment);
    painter->restore();
}

// --- the crop --------------------------------------------------------------------

BackgroundElementClipItem::BackgroundElementClipItem(const QBrush &hatch) : m_hatch(hatch) {}

BackgroundElementClipItem::~BackgroundElementClipItem() = default;

void BackgroundElementClipItem::setBounds(const QRectF &bounds)
{
    prepareGeometryChange();
    m_bounds = bounds;
}

void BackgroundElementClipItem::setCropRect(const QRect &crop)
{
    m_crop = crop;
    update();
}

QBrush BackgroundElementClipItem::makeHatchBrush()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setOpacity(0.25);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillRect(QRect(0, 0, 16, 16), Qt::white);
        painter.setBrush(Qt::black);
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(QPolygonF({QPointF(8, 0), QPointF(16, 0), QPointF(0, 16), QPointF(0, 8)}));
        painter.drawPolygon(QPolygonF({QPointF(16, 8), QPointF(16, 16), QPointF(8, 16)}));
    }
    QBrush brush;
    brush.setTexture(pixmap);
    return brush;
}

void BackgroundElementClipItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const double lod = levelOfDetail(painter);
    const double w = dpiScaled(1) / lod;
    QRectF r(m_crop);
    r.setRight(r.right() - w / 2);
    r.setBottom(r.bottom() - w / 2);
    const double W = m_bounds.width();
    const double H = m_bounds.height();
    painter->save();
    QBrush hatch = m_hatch;
    // The hatch keeps its screen size at any zoom.
    hatch.setTransform(painter->worldTransform().inverted());
    painter->setPen(Qt::NoPen);
    painter->setBrush(hatch);
    painter->drawRect(QRectF(0, 0, r.x(), H));
    painter->drawRect(QRectF(r.x() + r.width(), 0, W - r.x() - r.width(), H));
    painter->drawRect(QRectF(r.x(), 0, r.width(), r.y()));
    painter->drawRect(QRectF(r.x(), r.y() + r.height(), r.width(), H - r.y() - r.height()));
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(Qt::white), w, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawRect(r);
    painter->setPen(QPen(QBrush(Qt::black), w, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawRect(r);
    painter->restore();
}

// --- the scene -------------------------------------------------------------------

EditBackgroundElementScene::EditBackgroundElementScene(BackgroundElementPropertyModel *model, QObject *parent)
    : PlanScene(parent), m_model(model), m_compositor(std::make_shared<LayerCompositor>())
{
    m_layer = m_compositor->addLayer<ImageLayer>();
    setLayerCompositor(m_compositor);
    rubberBandEnabled = false;
    m_scaleItem = new BackgroundElementScaleItem;
    m_scaleItem->hide();
    addItem(m_scaleItem);
    m_clipItem = new BackgroundElementClipItem(BackgroundElementClipItem::makeHatchBrush());
    m_clipItem->hide();
    // Hover is what finds the crop edges; an item that takes hover events
    // makes every view of the scene track the mouse. Its empty shape keeps
    // the events themselves away from it.
    m_clipItem->setAcceptHoverEvents(true);
    addItem(m_clipItem);
    connect(m_model, &AbstractPropertyModel::valueChanged, this, &EditBackgroundElementScene::onValueChanged);
}

EditBackgroundElementScene::~EditBackgroundElementScene() = default;

void EditBackgroundElementScene::setMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    updateScaleItemVisibility();
    m_clipItem->setVisible(m_mode == CropMode);
    updateCursor();
}

void EditBackgroundElementScene::onValueChanged(int id, const QVariant &value)
{
    switch (id) {
    case BackgroundElementPropertyModel::ImagePath: {
        m_layer->setImage(value.toString(), QRect());
        const QSize size = m_layer->imageSize();
        const QRectF r(QPointF(0, 0), size.isValid() ? QSizeF(size) : QSizeF(0, 0));
        m_clipItem->setBounds(r);
        m_layer->setGeometry(r);
        setSceneRect(r);
        break;
    }
    case BackgroundElementPropertyModel::ScaleLine: {
        const QLineF line = value.toLineF();
        if (line != m_scaleItem->line())
            m_scaleItem->setLine(line);
        updateScaleItemVisibility();
        break;
    }
    case BackgroundElementPropertyModel::ClipRect:
        m_clipItem->setCropRect(value.toRect());
        break;
    default:
        break;
    }
}

void EditBackgroundElementScene::updateScaleItemVisibility()
{
    m_scaleItem->setVisible(m_mode == ScaleMode && (!m_model->scaleLine().isNull() || interaction() == DrawLine));
}

void EditBackgroundElementScene::interactionChanged(int oldId, int newId)
{
    if (newId == 0) {
        m_savedHandle.reset();
        m_savedLine.reset();
        m_savedCrop.reset();
        m_anchor.reset();
    }
    if (oldId == DrawLine || newId == DrawLine)
        updateScaleItemVisibility();
}

QGraphicsView *EditBackgroundElementScene::viewOf(const QGraphicsSceneMouseEvent *event)
{
    QWidget *viewport = event ? event->widget() : nullptr;
    return viewport ? qobject_cast<QGraphicsView *>(viewport->parentWidget()) : nullptr;
}

QPointF EditBackgroundElementScene::clampToScene(const QPointF &point) const
{
    // The image's rectangle: the scene's while there is an image, and empty,
    // where a null scene rectangle would mean the items' bounds, without one.
    const QRectF r = m_layer->geometry();
    return QPointF(std::clamp(point.x(), 0.0, std::max(0.0, r.width())),
                   std::clamp(point.y(), 0.0, std::max(0.0, r.height())));
}

void EditBackgroundElementScene::interactionPress(QGraphicsSceneMouseEvent *event, int)
{
    if (event->button() != Qt::LeftButton || interaction() != 0)
        return;
    if (m_mode == ScaleMode)
        pressScaleMode(event);
    else
        pressCropMode(event);
}

void EditBackgroundElementScene::pressScaleMode(QGraphicsSceneMouseEvent *event)
{
    const QPointF p = event->scenePos();
    const QGraphicsView *view = viewOf(event);
    const QTransform device = view ? view->viewportTransform() : QTransform();
    // The handles are hit by their screen size, so the view's transform counts.
    const QList<QGraphicsItem *> hits = items(p, Qt::IntersectsItemShape, Qt::DescendingOrder, device);
    QGraphicsItem *top = hits.isEmpty() ? nullptr : hits.first();
    if (top && top == m_scaleItem->startHandle()) {
        m_savedHandle = m_scaleItem->startHandle()->pos();
        setInteraction(DragLineStart);
    } else if (top && top == m_scaleItem->endHandle()) {
        m_savedHandle = m_scaleItem->endHandle()->pos();
        setInteraction(DragLineEnd);
    } else if (m_layer->geometry().contains(p)) {
        m_savedLine = m_model->scaleLine();
        m_model->setValue(BackgroundElementPropertyModel::ScaleLine, QLineF(p, p));
        setInteraction(DrawLine);
    } else {
        return;
    }
    event->accept();
}

void EditBackgroundElementScene::pressCropMode(QGraphicsSceneMouseEvent *event)
{
    // Pressing without a hover first (a touch, a synthetic press) finds the
    // edges all the same.
    hoverCropEdges(event->scenePos(), event);
    m_savedCrop = m_model->clipRect();
    if (m_edges != 0) {
        setInteraction(DragCropEdges);
    } else {
        m_anchor = clampToScene(event->scenePos());
        setCropFromPoints(*m_anchor, *m_anchor);
        setInteraction(DrawCrop);
    }
    event->accept();
}

void EditBackgroundElementScene::interactionMove(QGraphicsSceneMouseEvent *event)
{
    const QPointF p = clampToScene(event->scenePos());
    switch (interaction()) {
    case 0:
        if (m_mode == CropMode)
            hoverCropEdges(event->scenePos(), event);
        break;
    case DrawLine:
    case DragLineEnd:
        m_model->setValue(BackgroundElementPropertyModel::ScaleLineEnd, p);
        break;
    case DragLineStart:
        m_model->setValue(BackgroundElementPropertyModel::ScaleLineStart, p);
        break;
    case DrawCrop:
        if (m_anchor)
            setCropFromPoints(*m_anchor, p);
        break;
    case DragCropEdges:
        dragCropEdges(p);
        break;
    default:
        break;
    }
}

void EditBackgroundElementScene::interactionRelease(QGraphicsSceneMouseEvent *event)
{
    switch (interaction()) {
    case DrawLine:
    case DragLineStart:
    case DragLineEnd:
        setInteraction(0);
        break;
    case DrawCrop:
    case DragCropEdges:
        setInteraction(0);
        hoverCropEdges(event->scenePos(), event);
        break;
    default:
        break;
    }
}

void EditBackgroundElementScene::keyPressEvent(QKeyEvent *event)
{
    const int running = interaction();
    if (event->key() == Qt::Key_Escape && running >= DrawLine && running <= DragCropEdges) {
        switch (running) {
        case DrawLine:
            if (m_savedLine)
                m_model->setValue(BackgroundElementPropertyModel::ScaleLine, *m_savedLine);
            break;
        case DragLineStart:
            if (m_savedHandle)
                m_model->setValue(BackgroundElementPropertyModel::ScaleLineStart, *m_savedHandle);
            break;
        case DragLineEnd:
            if (m_savedHandle)
                m_model->setValue(BackgroundElementPropertyModel::ScaleLineEnd, *m_savedHandle);
            break;
        default:
            if (m_savedCrop)
                m_model->setValue(BackgroundElementPropertyModel::ClipRect, *m_savedCrop);
            break;
        }
        setInteraction(0);
        // Consumed: the same key must not also cancel the wizard's page.
        event->accept();
        return;
    }
    PlanScene::keyPressEvent(event);
}

void EditBackgroundElementScene::setCropFromPoints(const QPointF &a, const QPointF &b)
{
    const QRectF r = QRectF(a, b).normalized();
    const int left = int(std::floor(r.left()));
    const int top = int(std::floor(r.top()));
    const int right = int(std::ceil(r.right()));
    const int bottom = int(std::ceil(r.bottom()));
    m_model->setValue(BackgroundElementPropertyModel::ClipRect, QRect(left, top, right - left, bottom - top));
}

void EditBackgroundElementScene::dragCropEdges(const QPointF &point)
{
    const QPoint q = point.toPoint();
    QRect c = m_model->clipRect();
    if (m_edges & LeftEdge)
        c.setLeft(std::min(c.right(), q.x()));
    if (m_edges & TopEdge)
        c.setTop(std::min(c.bottom(), q.y()));
    if (m_edges & RightEdge)
        c.setWidth(std::max(1, q.x() - c.left()));
    if (m_edges & BottomEdge)
        c.setHeight(std::max(1, q.y() - c.top()));
    m_model->setValue(BackgroundElementPropertyModel::ClipRect, c);
}

void EditBackgroundElementScene::hoverCropEdges(const QPointF &p, const QGraphicsSceneMouseEvent *event)
{
    const QGraphicsView *view = viewOf(event);
    const double m11 = view ? view->viewportTransform().m11() : viewScale();
    const double t = 3 / (m11 > 0 ? m11 : 1.0);
    const QRectF r(m_model->clipRect());
    const bool inX = r.left() - t <= p.x() && p.x() <= r.right() + t;
    const bool inY = r.top() - t <= p.y() && p.y() <= r.bottom() + t;
    int edges = 0;
    if (std::abs(p.x() - r.right()) <= t && inY)
        edges |= RightEdge;
    else if (std::abs(p.x() - r.left()) <= t && inY)
        edges |= LeftEdge;
    if (std::abs(p.y() - r.bottom()) <= t && inX)
        edges |= BottomEdge;
    else if (std::abs(p.y() - r.top()) <= t && inX)
        edges |= TopEdge;
    if (edges != m_edges) {
        m_edges = edges;
        updateCursor();
    }
}

void EditBackgroundElementScene::updateCursor()
{
    std::optional<Qt::CursorShape> shape;
    if (m_mode == CropMode) {
        switch (m_edges) {
        case TopEdge:
        case BottomEdge: shape = Qt::SizeVerCursor; break;
        case LeftEdge:
        case RightEdge: shape = Qt::SizeHorCursor; break;
        case TopEdge | LeftEdge:
        case BottomEdge | RightEdge: shape = Qt::SizeFDiagCursor; break;
        case BottomEdge | LeftEdge:
        case TopEdge | RightEdge: shape = Qt::SizeBDiagCursor; break;
        default: break;
        }
    }
    m_cursor = shape;
    if (shape)
        setCursor(QCursor(*shape));
    else
        unsetCursor();
}
