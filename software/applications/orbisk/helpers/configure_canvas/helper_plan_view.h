#pragma once

// The zoomable view of the canvas wizards' image pages: a header, a tool
// bar of zoom actions and the plan view over a scene.

#include <set>

class LumekHeaderLabel;
class QGraphicsScene;
class QString;
class QToolBar;
class QWidget;
namespace Tarnix {
class PlanTransformController;
class PlanView;
} // namespace Tarnix

struct HelperPlanView
{
    LumekHeaderLabel *header = nullptr;
    Tarnix::PlanTransformController *controller = nullptr;
    Tarnix::PlanView *view = nullptr;
    QToolBar *toolBar = nullptr;

    // Zoom from 1 % to the maximum in the given levels, 5 % a step; the tool
    // bar holds zoom in and out, zoom actual when asked, and zoom to fit.
    static HelperPlanView build(QWidget *page, QGraphicsScene *scene, double maximumZoom,
                                const std::set<double> &levels, bool zoomActual);
    // Texts translated in the page's own context; empty descriptions.
    void retranslate(const QString &zoomIn, const QString &zoomOut, const QString &zoomActual,
                     const QString &zoomToFit) const;
    void updatePalette(bool zoomActual) const;

    // The scale and crop pages' levels, 1 % to 800 %.
    static const std::set<double> &imageZoomLevels();
};
