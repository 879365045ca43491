#include "orbisk/shell/widgets/lumek_plan_view.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "tarnix_widgets/plan_transform_controller.h"

#include <QAbstractState>
#include <QAction>
#include <QCoreApplication>

LumekPlanView::LumekPlanView(LumekAppEngine *engine) : PlanView(nullptr)
{
    setAcceptDrops(true);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setSceneRectMargin(2, 3);
    m_controller = new Tarnix::PlanTransformController(this);
    m_controller->setZoomLimits(1, 100);
    m_controller->zoomPresets = {1, 2, 5, 10, 20, 50, 100};
    m_controller->setZoom(100);
    setTransformController(m_controller);
    setScene(engine->planScene());
    if (QAbstractState *painter = engine->stateMachine()->state(QStringLiteral("Painter"))) {
        connect(painter, &QAbstractState::entered, this,
                [this] { setViewportUpdateMode(QGraphicsView::FullViewportUpdate); });
        connect(painter, &QAbstractState::exited, this,
                [this] { setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate); });
    }
    updateIcons();
}

QAction *LumekPlanView::zoomInAction() const { return m_controller->zoomInAction(); }
QAction *LumekPlanView::zoomOutAction() const { return m_controller->zoomOutAction(); }

void LumekPlanView::addZoomActions(QWidget *widget) const
{
    widget->addAction(zoomInAction());
    widget->addAction(zoomOutAction());
    widget->addAction(zoomToFitAction());
}

void LumekPlanView::retranslateUi()
{
    PlanView::retranslateUi();
    auto tr = [](const char *text) { return QCoreApplication::translate("LumekPlanView", text); };
    setActionTexts(zoomInAction(), tr("Zoom in"), tr("Zoom in on the canvas"));
    setActionTexts(zoomOutAction(), tr("Zoom out"), tr("Zoom out of the canvas"));
    setActionTexts(zoomToFitAction(), tr("Zoom to fit"), tr("Fit canvas to available space"));
}

void LumekPlanView::updateIcons()
{
    zoomInAction()->setIcon(themeIcon(QStringLiteral("zoom_in")));
    zoomOutAction()->setIcon(themeIcon(QStringLiteral("zoom_out")));
    zoomToFitAction()->setIcon(themeIcon(QStringLiteral("zoom_fit")));
}

bool LumekPlanView::event(QEvent *event)
{
    if (event->type() == QEvent::StyleChange) {
        updateIcons();
        return true;
    }
    return PlanView::event(event);
}
