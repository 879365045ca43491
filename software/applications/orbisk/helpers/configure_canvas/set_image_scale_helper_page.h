#pragma once

// The page on which the user draws a line across a known distance of the
// image and types that distance: the image's scale.

#include "orbisk/helpers/configure_canvas/helper_plan_view.h"
#include "orbisk/widgets/util/helper/helper_page.h"

class BackgroundElementPropertyModel;
class CanvasPropertyModel;
class EditBackgroundElementScene;
class QLabel;
namespace Tarnix {
class LengthSpinBox;
class TarnixDoubleSpinBox;
} // namespace Tarnix

class SetImageScaleHelperPage : public HelperPage
{
    Q_OBJECT

public:
    SetImageScaleHelperPage(QWidget *wizard, CanvasPropertyModel *canvas, BackgroundElementPropertyModel *buffer,
                            EditBackgroundElementScene *scene);

    void retranslateUi() override;
    bool isComplete() const override;
    void updatePalette() override;
    void entered() override;

    const HelperPlanView &planView() const { return m_plan; }
    Tarnix::TarnixDoubleSpinBox *pixelLengthBox() const { return m_pixels; }
    Tarnix::LengthSpinBox *realLengthBox() const { return m_real; }

private:
    void onValueChanged(int id, const QVariant &value);

    BackgroundElementPropertyModel *m_buffer;
    EditBackgroundElementScene *m_scene;
    HelperPlanView m_plan;
    Tarnix::TarnixDoubleSpinBox *m_pixels;
    Tarnix::LengthSpinBox *m_real;
    QLabel *m_equals;
};
