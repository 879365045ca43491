/*
 * Declares the view and the state its handlers share: fits that wait for a resize, the flags that
 * separate the view's own scrolling from the user's, and pointers to a scene and a model that live
 * outside it.
 */
#pragma once

#include "tarnix_widgets/auto_scroll_controller.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QGraphicsView>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <optional>

class QAction;
class QGestureEvent;

namespace Tarnix {

class PlanTransformController;

// Shows one scene at the zoom model's zoom and keeps the model's centre on
// the middle of the viewport.
class PlanView : public TranslatableWidget<QGraphicsView, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit PlanView(QWidget *parent = nullptr);

    void retranslateUi() override;
    // Hides QGraphicsView::setScene, which is not virtual; a call through a QGraphicsView pointer
    // would skip the margin, zoom and enter or leave events handled here.
    virtual void setScene(QGraphicsScene *scene);
    QGraphicsScene *scene() const { return m_scene; }

    void setTransformController(PlanTransformController *controller);
    PlanTransformController *transformController() const { return m_controller; }

    void setSceneRectMargin(int mode, double margin);
    int sceneRectMode() const { return m_sceneRectMode; }
    double sceneRectMargin() const { return m_sceneRectMargin; }

    void zoomToFit();
    void fitRect(const QRectF &rect);
    // Keeps the scene point s under the viewport point v after a zoom.
    void zoomAroundPoint(const QPoint &viewportPoint, const QPointF &scenePoint);

    QAction *zoomToFitAction() const { return m_zoomToFitAction; }
    AutoScrollController &autoScrollController() { return m_autoScroll; }
    bool isZoomToFitPending() const { return m_zoomToFitPending; }
    std::optional<QRectF> pendingFitRect() const { return m_pendingFitRect; }

    int32_t fitMargin = 5;

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyZoomTransform();
    void applySceneRectMargin();
    void onZoomLevelChanged();
    void onCenterChanged(const QPointF &point);
    void onScrollDragToggled(bool on);
    void syncCentre();
    void onAutoScrolled(const QPoint &distance);
    void gestureEvent(QGestureEvent *event);
    QPointF cursorScenePos() const;

    AutoScrollController m_autoScroll;
    // Turns null when the scene is destroyed, which is why the handlers test it before use.
    QPointer<QGraphicsScene> m_scene;
    bool m_zoomToFitPending = false;
    // At most one of this and m_zoomToFitPending is in force: zoomToFit clears this one, and
    // fitRect clears the flag.
    std::optional<QRectF> m_pendingFitRect;
    double m_pinchStartZoom = 0;
    QTimer m_centreSyncTimer;
    bool m_syncingCentre = false;
    bool m_adjusting = false;
    // 1 adds the margin on each side, 2 multiplies the rect's size by it, other values leave the
    // rect alone.
    int32_t m_sceneRectMode = 0;
    double m_sceneRectMargin = 1.0;
    QAction *m_zoomToFitAction;
    // A plain pointer that does not notice the model's destruction: the model must outlive its use
    // here or be replaced first.
    PlanTransformController *m_controller = nullptr;
};

} // namespace Tarnix

using Tarnix::PlanView;
