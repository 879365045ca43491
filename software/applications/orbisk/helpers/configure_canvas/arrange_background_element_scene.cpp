#include "orbisk/helpers/configure_canvas/arrange_background_element_scene.h"

#include "orbisk/helpers/configure_canvas/background_element_model.h"

#include "tarnix_widgets/background_layers.h"
#include "tarnix_widgets/dpi.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

ArrangeBackgroundElementScene::ArrangeBackgroundElementScene(BackgroundElementModel *model, QObject *parent)
    : PlanScene(parent), m_model(model)
{
    rubberBandEnabled = false;
    // One drag is one offset command: nothing is stored until the release.
    commitInterval = 0;
}

ArrangeBackgroundElementScene::~ArrangeBackgroundElementScene() = default;

void ArrangeBackgroundElementScene::interactionPress(QGraphicsSceneMouseEvent *event, int)
{
    if (event->button() != Qt::LeftButton || interaction() != 0)
        return;
    const int id = m_model->elementAt(event->scenePos());
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    m_pendingClick.reset();
    if (id == -1) {
        m_pendingClick = std::make_pair(-1, int(BackgroundElementModel::ClearAll));
        return;
    }
    if (!m_model->isSelected(id))
        m_model->select(id, ctrl ? BackgroundElementModel::Set
                                 : BackgroundElementModel::Set | BackgroundElementModel::ClearAll);
    else if (ctrl)
        m_model->select(id, BackgroundElementModel::Clear);
    else
        m_pendingClick = std::make_pair(id, int(BackgroundElementModel::Set | BackgroundElementModel::ClearAll));
    if (m_model->isSelected(id)) {
        startMove(event);
        event->accept();
    }
}

void ArrangeBackgroundElementScene::interactionMove(QGraphicsSceneMouseEvent *event)
{
    // A drag over empty canvas is no click: it leaves the selection alone.
    if (m_pendingClick && m_pendingClick->first == -1 && (event->buttons() & Qt::LeftButton) &&
        (event->screenPos() - event->buttonDownScreenPos(Qt::LeftButton)).manhattanLength() >=
            QApplication::startDragDistance())
        m_pendingClick.reset();
}

void ArrangeBackgroundElementScene::interactionRelease(QGraphicsSceneMouseEvent *)
{
    if (!m_pendingClick)
        return;
    const auto click = *m_pendingClick;
    m_pendingClick.reset();
    m_model->select(click.first, click.second);
}

QRectF ArrangeBackgroundElementScene::movingRect() const
{
    m_pendingClick.reset();
    return m_model->selectionBounds();
}

bool ArrangeBackgroundElementScene::previewMove(QPointF &step, Qt::KeyboardModifiers)
{
    m_model->moveSelection(clampedMoveOffset(step), false);
    return true;
}

bool ArrangeBackgroundElementScene::applyMove(const QPointF &offset, int, bool)
{
    m_model->moveSelection(offset, true);
    return true;
}

void ArrangeBackgroundElementScene::moveFinished()
{
    m_model->resetLayerPositions();
}

void ArrangeBackgroundElementScene::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && interaction() == 7) {
        cancelMove();
        event->accept();
        return;
    }
    PlanScene::keyPressEvent(event);
}

void ArrangeBackgroundElementScene::drawForeground(QPainter *painter, const QRectF &exposed)
{
    PlanScene::drawForeground(painter, exposed);
    const double lod = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    if (lod <= 0)
        return;
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(Qt::red), dpiScaled(3.0) / lod, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const QRectF canvas = sceneRect();
    for (int i = 0; i < m_model->count(); ++i) {
        const int id = m_model->elementIdAt(i);
        if (m_model->isSelected(id) && m_model->hasLayer(id))
            painter->drawRect(m_model->layer(id).geometry() & canvas);
    }
    painter->restore();
}
