#include "orbisk/helpers/configure_canvas/helper_plan_view.h"

#include "orbisk/models/action_helpers.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "tarnix_widgets/plan_transform_controller.h"
#include "tarnix_widgets/plan_view.h"

#include <QAction>
#include <QToolBar>

HelperPlanView HelperPlanView::build(QWidget *page, QGraphicsScene *scene, double maximumZoom,
                                     const std::set<double> &levels, bool zoomActual)
{
    HelperPlanView parts;
    parts.header = new LumekHeaderLabel(page);
    parts.controller = new Tarnix::PlanTransformController(page);
    parts.controller->setZoomLimits(1, maximumZoom);
    parts.controller->zoomPresets = levels;
    parts.controller->zoomStep = 5;
    parts.view = new Tarnix::PlanView(page);
    parts.view->setTransformController(parts.controller);
    parts.view->setScene(scene);
    parts.toolBar = new QToolBar(page);
    parts.toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    parts.toolBar->addAction(parts.controller->zoomInAction());
    parts.toolBar->addAction(parts.controller->zoomOutAction());
    if (zoomActual)
        parts.toolBar->addAction(parts.controller->zoomActualAction());
    parts.toolBar->addAction(parts.view->zoomToFitAction());
    return parts;
}

void HelperPlanView::retranslate(const QString &zoomIn, const QString &zoomOut, const QString &zoomActual,
                                 const QString &zoomToFit) const
{
    setActionTexts(controller->zoomInAction(), zoomIn, QString());
    setActionTexts(controller->zoomOutAction(), zoomOut, QString());
    setActionTexts(controller->zoomActualAction(), zoomActual, QString());
    setActionTexts(view->zoomToFitAction(), zoomToFit, QString());
}

void HelperPlanView::updatePalette(bool zoomActual) const
{
    controller->zoomInAction()->setIcon(themeIcon(QStringLiteral("zoom_in")));
    controller->zoomOutAction()->setIcon(themeIcon(QStringLiteral("zoom_out")));
    if (zoomActual)
        controller->zoomActualAction()->setIcon(themeIcon(QStringLiteral("zoom_one_to_one")));
    view->zoomToFitAction()->setIcon(themeIcon(QStringLiteral("zoom_fit")));
}

const std::set<double> &HelperPlanView::imageZoomLevels()
{
    static const std::set<double> levels{1, 2, 5, 10, 20, 50, 100, 200, 400, 800};
    return levels;
}
