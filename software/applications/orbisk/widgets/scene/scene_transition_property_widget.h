/*
 * Binds a single time field to the fade property of a model: the model's value reaches the field
 * through onValueChanged, and a finished edit goes back to the model.
 */
#pragma once

// The fade time of the scene open in the scene editor, one row.

#include "tarnix_widgets/property/abstract_property_widget.h"
#include "tarnix_widgets/translatable_widget.h"

class LumekAppEngine;
class QGridLayout;
class QLabel;

namespace Tarnix {
class NaturalTimeEditWidget;
}

class SceneTransitionPropertyWidget : public Tarnix::TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit SceneTransitionPropertyWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    // A bare nullptr fits both constructors equally well, so a caller without a model must pass a
    // typed pointer.
    explicit SceneTransitionPropertyWidget(AbstractPropertyModel *model, QWidget *parent = nullptr);
    ~SceneTransitionPropertyWidget() override;

    QLabel *fadeLabel() const { return m_label; }
    Tarnix::NaturalTimeEditWidget *fadeEdit() const { return m_fade; }
    QGridLayout *grid() const { return m_grid; }

    void retranslateUi() override;

protected:
    void onValueChanged(int32_t propertyId, const QVariant &value) override;
    // Flag changes are deliberately without effect on the row.
    void onFlagsChanged(int32_t, AbstractPropertyModel::Flags) override {}

private:
    QGridLayout *m_grid;
    QLabel *m_label;
    Tarnix::NaturalTimeEditWidget *m_fade;
};
