/*
 * Puts the arranging scene of the backgrounds model into a zoomable view, under a header and a
 * tool bar. The page holds no image data: the scene and the stacking, adding, editing and deleting
 * actions come from the backgrounds model, and the fit action comes from the canvas model. The
 * view is fitted again on each entry and whenever the scene rectangle changes.
 */
#include "orbisk/helpers/configure_canvas/canvas_backgrounds_helper_page.h"

#include "orbisk/helpers/configure_canvas/arrange_background_element_scene.h"
#include "orbisk/helpers/configure_canvas/background_element_model.h"
#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "tarnix_widgets/plan_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const std::set<double> arrangeZoomLevels{1, 2, 5, 10, 20, 50, 100};

QString backgroundsTr(const char *text)
{
    return QCoreApplication::translate("HelperPage", text);
}

} // namespace

CanvasBackgroundsHelperPage::CanvasBackgroundsHelperPage(QWidget *wizard, CanvasPropertyModel *canvas,
                                                         BackgroundElementModel *backgrounds)
    : HelperPage(wizard), m_plan(HelperPlanView::build(this, backgrounds->arrangeScene(), 100, arrangeZoomLevels, false))
{
    // The view refits whenever the canvas size changes.
    connect(backgrounds->arrangeScene(), &QGraphicsScene::sceneRectChanged, m_plan.view->zoomToFitAction(),
            &QAction::trigger);
    // The bar shows the models' own actions, so their state and effect are set there and not on
    // this page.
    QToolBar *bar = m_plan.toolBar;
    bar->addSeparator();
    bar->addAction(backgrounds->action(BackgroundElementModel::SendToBottomAction));
    bar->addAction(backgrounds->action(BackgroundElementModel::LowerAction));
    bar->addAction(backgrounds->action(BackgroundElementModel::RaiseAction));
    bar->addAction(backgrounds->action(BackgroundElementModel::BringToTopAction));
    bar->addSeparator();
    bar->addAction(canvas->action(CanvasPropertyModel::FitToBackgroundAction));
    // An empty widget that takes the spare width and so pushes the add, edit and delete actions to
    // the far end of the bar.
    auto *spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    bar->addAction(backgrounds->action(BackgroundElementModel::AddAction));
    bar->addAction(backgrounds->action(BackgroundElementModel::EditAction));
    bar->addAction(backgrounds->action(BackgroundElementModel::DeleteAction));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_plan.header);
    layout->addWidget(m_plan.toolBar);
    // The stretch of 1 gives the view the height that the header and the bar leave over.
    layout->addWidget(m_plan.view, 1);
    // Called from the constructor, this runs the version of this class; m_plan is already built by
    // then.
    updatePalette();
}

void CanvasBackgroundsHelperPage::retranslateUi()
{
    m_plan.header->setTitle(backgroundsTr("Edit the background"));
    m_plan.header->setSubtitle(backgroundsTr("Drag images to position them on the canvas."));
    m_plan.retranslate(backgroundsTr("Zoom in"), backgroundsTr("Zoom out"), backgroundsTr("Zoom actual"), backgroundsTr("Zoom to fit"));
}

void CanvasBackgroundsHelperPage::updatePalette()
{
    m_plan.updatePalette(false);
}

void CanvasBackgroundsHelperPage::entered()
{
    m_plan.view->zoomToFit();
}
