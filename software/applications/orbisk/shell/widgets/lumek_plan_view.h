#pragma once

#include "tarnix_widgets/plan_view.h"

class LumekAppEngine;
class QAction;

// The application's view of the plan: zoom 1 to 100 per cent over fixed
// presets, a scene rectangle three times the plan's, and full repaints while
// a painter draws over it.
class LumekPlanView : public Tarnix::PlanView
{
    Q_OBJECT
public:
    explicit LumekPlanView(LumekAppEngine *engine);

    QAction *zoomInAction() const;
    QAction *zoomOutAction() const;
    void addZoomActions(QWidget *widget) const;
    void retranslateUi() override;
    void updateIcons();

protected:
    bool event(QEvent *event) override;

private:
    Tarnix::PlanTransformController *m_controller;
};
