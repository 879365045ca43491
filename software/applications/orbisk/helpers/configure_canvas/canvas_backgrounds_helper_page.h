#pragma once

// The page on which the background images are arranged: dragged, stacked,
// added, replaced and deleted.

#include "orbisk/helpers/configure_canvas/helper_plan_view.h"
#include "orbisk/widgets/util/helper/helper_page.h"

class BackgroundElementModel;
class CanvasPropertyModel;

class CanvasBackgroundsHelperPage : public HelperPage
{
    Q_OBJECT

public:
    CanvasBackgroundsHelperPage(QWidget *wizard, CanvasPropertyModel *canvas, BackgroundElementModel *backgrounds);

    void retranslateUi() override;
    void updatePalette() override;
    void entered() override;

    const HelperPlanView &planView() const { return m_plan; }

private:
    HelperPlanView m_plan;
};
