#pragma once

#include "tarnix_widgets/properties_view.h"
#include "tarnix_widgets/property/abstract_property_widget.h"
#include "tarnix_widgets/translatable_widget.h"

class FixtureSamplerPropertyModel;
class QLabel;
class QSpinBox;
namespace Tarnix {
class RotationSpinBox;
}

// The pixel grid page: rows, columns and angle of the sampler open in the
// pixel grid editor, with the editor's commit and cancel and best fit.
class FixtureSamplerPropertyWidget
    : public PropertiesView<Tarnix::TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>>
{
    Q_OBJECT
public:
    explicit FixtureSamplerPropertyWidget(FixtureSamplerPropertyModel *model, QWidget *parent = nullptr);
    ~FixtureSamplerPropertyWidget() override;

    QSpinBox *rowsBox() const { return m_rows; }
    QSpinBox *columnsBox() const { return m_columns; }
    Tarnix::RotationSpinBox *angleBox() const { return m_angle; }

    void retranslateUi() override;

protected:
    void onValueChanged(int32_t propertyId, const QVariant &value) override;
    // The model's flags never change the page.
    void onFlagsChanged(int32_t, AbstractPropertyModel::Flags) override {}

private:
    QLabel *m_rowsLabel;
    QLabel *m_columnsLabel;
    QLabel *m_angleLabel;
    QSpinBox *m_rows;
    QSpinBox *m_columns;
    Tarnix::RotationSpinBox *m_angle;
};
