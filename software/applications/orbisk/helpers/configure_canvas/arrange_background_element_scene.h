#pragma once

// The plan scene on which the background images are selected and dragged:
// a click selects, Ctrl adds or removes, a drag moves the selection and
// stores one offset when released.

#include "tarnix_widgets/plan_scene.h"

#include <optional>
#include <utility>

class BackgroundElementModel;

class ArrangeBackgroundElementScene : public PlanScene
{
    Q_OBJECT

public:
    ArrangeBackgroundElementScene(BackgroundElementModel *model, QObject *parent = nullptr);
    ~ArrangeBackgroundElementScene() override;

    void interactionPress(QGraphicsSceneMouseEvent *event, int clickCount) override;
    void interactionMove(QGraphicsSceneMouseEvent *event) override;
    void interactionRelease(QGraphicsSceneMouseEvent *event) override;
    QRectF movingRect() const override;
    bool previewMove(QPointF &step, Qt::KeyboardModifiers modifiers) override;
    bool applyMove(const QPointF &offset, int moveSequence, bool final) override;
    void moveFinished() override;

    bool hasPendingClick() const { return m_pendingClick.has_value(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void drawForeground(QPainter *painter, const QRectF &exposed) override;

private:
    BackgroundElementModel *m_model;
    // Applied when the button comes up without a drag.
    mutable std::optional<std::pair<int, int>> m_pendingClick;
};
