#include "orbisk/widgets/fixture_sampler_property_widget.h"

#include "orbisk/property_models/fixture_sampler_property_model.h"

#include "tarnix_widgets/delta_spin_box.h"

#include <QAction>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

FixtureSamplerPropertyWidget::FixtureSamplerPropertyWidget(FixtureSamplerPropertyModel *model, QWidget *parent)
    : PropertiesView(parent), m_rowsLabel(new QLabel(this)), m_columnsLabel(new QLabel(this)),
      m_angleLabel(new QLabel(this)), m_rows(new QSpinBox(this)), m_columns(new QSpinBox(this)),
      m_angle(new Tarnix::RotationSpinBox(this))
{
    setObjectName(QStringLiteral("FixtureSamplerPropertyWidget"));
    for (QSpinBox *box : {m_rows, m_columns}) {
        box->setRange(1, 1000);
        const int32_t id = box == m_rows ? FixtureSamplerPropertyModel::Rows : FixtureSamplerPropertyModel::Columns;
        // Every step goes at once; leaving the box sends the value again.
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this,
                [this, id](int value) { setModelValue(id, QVariant(uint(value))); });
        connect(box, &QAbstractSpinBox::editingFinished, this,
                [this, id, box] { setModelValue(id, QVariant(uint(box->value()))); });
    }
    // Signed: a turn to the left would wrap round as an unsigned number; the
    // model brings the angle into one turn.
    connect(m_angle, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int value) { setModelValue(FixtureSamplerPropertyModel::Angle, QVariant(value)); });

    auto *form = new QFormLayout(this);
    form->setLabelAlignment(Qt::AlignRight);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->addRow(m_rowsLabel, m_rows);
    form->addRow(m_columnsLabel, m_columns);
    form->addRow(m_angleLabel, m_angle);
    setTabOrder(m_rows, m_columns);
    setTabOrder(m_columns, m_angle);
    retranslateUi();

    setModel(model);
    if (model) {
        for (int id : {FixtureSamplerPropertyModel::CommitAction, FixtureSamplerPropertyModel::CancelAction})
            if (QAction *action = model->action(id))
                addLeadingAction(action);
        if (QAction *action = model->action(FixtureSamplerPropertyModel::BestFitAction))
            addTrailingAction(action);
    }
}

FixtureSamplerPropertyWidget::~FixtureSamplerPropertyWidget() = default;

void FixtureSamplerPropertyWidget::onValueChanged(int32_t propertyId, const QVariant &value)
{
    switch (propertyId) {
    case FixtureSamplerPropertyModel::Rows:
        updateSpinBox(m_rows, value);
        break;
    case FixtureSamplerPropertyModel::Columns:
        updateSpinBox(m_columns, value);
        break;
    case FixtureSamplerPropertyModel::Angle:
        updateDeltaSpinBox(m_angle, value);
        break;
    default:
        break;
    }
}

void FixtureSamplerPropertyWidget::retranslateUi()
{
    m_rowsLabel->setText(QCoreApplication::translate("QWidget", "Rows"));
    m_columnsLabel->setText(QCoreApplication::translate("QWidget", "Columns"));
    m_angleLabel->setText(QCoreApplication::translate("QWidget", "Angle"));
}
