/*
 * Declares a page whose boxes and scene edit the same property buffer, passed in by the caller
 * along with the scene.
 */
#pragma once

// The page on which the user crops the image, by its handles or by the
// four numbers.

#include "orbisk/helpers/configure_canvas/helper_plan_view.h"
#include "orbisk/widgets/util/helper/helper_page.h"

class BackgroundElementPropertyModel;
class EditBackgroundElementScene;
class QLabel;
class QSpinBox;

class SetImageClipRectHelperPage : public HelperPage
{
    Q_OBJECT

public:
    // Indexes m_labels and m_boxes. BoxCount must stay last, as it sizes both arrays and is no
    // valid argument for box().
    enum Box { Left = 0, Top, Width, Height, BoxCount };

    SetImageClipRectHelperPage(QWidget *wizard, BackgroundElementPropertyModel *buffer,
                               EditBackgroundElementScene *scene);

    void retranslateUi() override;
    void updatePalette() override;
    void entered() override;

    const HelperPlanView &planView() const { return m_plan; }
    QSpinBox *box(Box which) const { return m_boxes[which]; }

private:
    // Takes changes from the buffer to the boxes, without echoing them back.
    void onValueChanged(int id, const QVariant &value);

    BackgroundElementPropertyModel *m_buffer;
    EditBackgroundElementScene *m_scene;
    HelperPlanView m_plan;
    QLabel *m_labels[BoxCount] = {};
    QSpinBox *m_boxes[BoxCount] = {};
};
