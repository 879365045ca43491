/*
 * Holds a zoom in percent and a centre point, and announces changes by signal so that views can
 * follow. Zoom requests from actions, steps or presets all end in setZoomLevel, which clamps,
 * stores, refreshes the actions and then emits. Requests that change nothing emit nothing, so a
 * listener may write the same value back without starting a loop.
 */
#include "tarnix_widgets/plan_transform_controller.h"

#include "tarnix_widgets/screen_utilities.h"

#include <QAction>
#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace Tarnix {

PlanTransformController::PlanTransformController(QObject *parent)
    : QObject(parent), m_zoomInAction(new QAction(this)), m_zoomOutAction(new QAction(this)),
      m_zoomActualAction(new QAction(this)), m_scrollDragAction(new QAction(this))
{
    m_zoomInAction->setShortcuts({QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL + Qt::Key_Equal)});
    m_zoomOutAction->setShortcut(QKeySequence::ZoomOut);
    m_zoomActualAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_0));
    for (QAction *action : {m_zoomInAction, m_zoomOutAction, m_zoomActualAction})
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Under the name the signal spells, so that queued connections carry it.
    qRegisterMetaType<PlanTransformController::ZoomOperation>("PlanTransformController::ZoomOperation");
    m_scrollDragAction->setCheckable(true);
    connect(m_zoomInAction, &QAction::triggered, this, &PlanTransformController::zoomIn);
    connect(m_zoomOutAction, &QAction::triggered, this, &PlanTransformController::zoomOut);
    connect(m_zoomActualAction, &QAction::triggered, this, [this] { setZoomLevel(100, ZoomReset); });
    retranslate();
}

void PlanTransformController::setZoomLevel(double percent, ZoomOperation operation)
{
    // A zoom that is no number would reach every view's transform.
    if (!std::isfinite(percent))
        return;
    // The minimum is applied last and so wins if the limits are crossed. With the default limits
    // 1000 becomes 400 and 5 becomes 20.
    const double zoom = std::max(std::min(percent, m_maximumZoom), m_minimumZoom);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    updateActions();
    emit zoomLevelChanged(m_zoom, operation);
}

void PlanTransformController::setZoomLimits(double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    m_minimumZoom = minimum;
    m_maximumZoom = maximum;
    setZoomLevel(m_zoom, ZoomSet);
    // Needed even after setZoomLevel, which returns early when the zoom still lies inside the
    // limits and would leave the actions as the old limits had them.
    updateActions();
}

void PlanTransformController::updateActions()
{
    m_zoomInAction->setEnabled(m_maximumZoom > m_zoom);
    m_zoomOutAction->setEnabled(m_zoom > m_minimumZoom);
}

void PlanTransformController::zoomBy(double steps)
{
    // Steps compound, so fractions and negative values work: with zoomStep 5, two steps from 100
    // give 110.25.
    setZoomLevel(m_zoom * std::pow((zoomStep + 100) / 100, steps), ZoomStep);
}

void PlanTransformController::zoomIn()
{
    if (zoomPresets.empty()) {
        zoomBy(1);
        return;
    }
    // Strictly above the current zoom: presets 50, 100 and 200 lead from 100 to 200, and at 200
    // nothing happens.
    const auto above = zoomPresets.upper_bound(m_zoom);
    if (above != zoomPresets.end())
        setZoomLevel(*above, ZoomInToPreset);
}

void PlanTransformController::zoomOut()
{
    if (zoomPresets.empty()) {
        zoomBy(-1);
        return;
    }
    // Finds the first preset not below the zoom, so the one before it is strictly lower. From 120
    // with presets 50, 100 and 200 it finds 200 and steps back to 100.
    auto below = zoomPresets.lower_bound(m_zoom);
    if (below != zoomPresets.begin())
        setZoomLevel(*--below, ZoomOutToPreset);
}

void PlanTransformController::setCenter(const QPointF &point)
{
    if (point == m_centre)
        return;
    m_centre = point;
    emit centerChanged(point);
}

void PlanTransformController::retranslate()
{
    const struct
    {
        QAction *action;
        const char *text;
    } texts[] = {{m_zoomInAction, QT_TRANSLATE_NOOP("PlanTransformController", "Zoom In")},
                 {m_zoomOutAction, QT_TRANSLATE_NOOP("PlanTransformController", "Zoom Out")},
                 {m_zoomActualAction, QT_TRANSLATE_NOOP("PlanTransformController", "Zoom Actual")}};
    for (const auto &entry : texts) {
        entry.action->setText(QCoreApplication::translate("PlanTransformController", entry.text));
        // With an empty tool tip QAction falls back to its text, so a tip in the previous language
        // does not linger into the next call.
        entry.action->setToolTip(QString());
        setToolTipWithShortcut(entry.action, QKeySequence(), QString());
    }
    m_scrollDragAction->setText(QCoreApplication::translate("PlanTransformController", "Scroll Drag"));
}

} // namespace Tarnix
