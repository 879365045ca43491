/*
 * Declares a single holder of zoom and centre, which views read through getters, change through
 * setters and follow through two signals.
 */
#pragma once

#include <QObject>
#include <QPointF>

#include <set>

class QAction;

namespace Tarnix {

// The zoom model shared by every view of a plan: percent zoom with limits,
// optional preset levels, the centre point and the four zoom actions.
class PlanTransformController : public QObject
{
    Q_OBJECT
public:
    // Sent along with zoomLevelChanged so that a listener can tell a preset jump or a reset from a
    // plain set.
    enum ZoomOperation { ZoomSet = 0, ZoomStep = 1, ZoomInToPreset = 2, ZoomOutToPreset = 3, ZoomReset = 4 };
    Q_ENUM(ZoomOperation)

    explicit PlanTransformController(QObject *parent = nullptr);

    double zoom() const { return m_zoom; }
    double minimumZoom() const { return m_minimumZoom; }
    double maximumZoom() const { return m_maximumZoom; }
    QPointF center() const { return m_centre; }

    void setZoomLevel(double percent, ZoomOperation operation);
    void setZoom(double percent) { setZoomLevel(percent, ZoomSet); }
    void setZoomLimits(double minimum, double maximum);
    // Steps may be fractional or negative; one step multiplies the zoom by 1 + zoomStep / 100.
    void zoomBy(double steps);
    void setCenter(const QPointF &point);
    void retranslate();

    QAction *zoomInAction() const { return m_zoomInAction; }
    QAction *zoomOutAction() const { return m_zoomOutAction; }
    QAction *zoomActualAction() const { return m_zoomActualAction; }
    QAction *scrollDragAction() const { return m_scrollDragAction; }

    // Owners assign these directly.
    double zoomStep = 5;
    // In percent. While this is empty, zooming in and out moves by zoomStep; otherwise it jumps
    // between these levels, still within the limits.
    std::set<double> zoomPresets;

signals:
    void zoomLevelChanged(double percent, PlanTransformController::ZoomOperation operation);
    void centerChanged(const QPointF &point);

private:
    void zoomIn();
    void zoomOut();
    void updateActions();

    // In percent, so 100 stands for scale 1.
    double m_zoom = 100;
    double m_minimumZoom = 20;
    double m_maximumZoom = 400;
    QPointF m_centre;
    QAction *m_zoomInAction;
    QAction *m_zoomOutAction;
    QAction *m_zoomActualAction;
    QAction *m_scrollDragAction;
};

} // namespace Tarnix

using Tarnix::PlanTransformController;
