#pragma once

#include "tarnix_widgets/property/abstract_property_model.h"

#include <QAbstractSpinBox>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTextEdit;

namespace Tarnix {

class LengthStrategy;
class NaturalTimeEditWidget;

// Shows the properties of one bound model in editor controls and writes
// edits back through it. The model is owned elsewhere.
class AbstractPropertyWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AbstractPropertyWidget(QWidget *parent = nullptr);
    ~AbstractPropertyWidget() override;

    void setModel(AbstractPropertyModel *model);
    AbstractPropertyModel *model() const { return m_model.data(); }

    bool setModelValue(int32_t propertyId, const QVariant &value);
    bool offsetModelValue(int32_t propertyId, const QVariant &value);
    void refreshValue(int32_t propertyId);
    // An editor's value given to the model; when the model refuses it the
    // editor shows the model's value again, not one the objects do not hold.
    bool sendModelValue(int32_t propertyId, const QVariant &value);
    bool sendModelOffset(int32_t propertyId, const QVariant &value);

    // Each fills an editor with its signals blocked, restoring the blocking
    // it had, so that filling never looks like a user edit. An invalid value
    // stands for no single value.
    static void updateTimeEdit(NaturalTimeEditWidget *edit, const QVariant &value);
    static void updateButton(QAbstractButton *button, const QVariant &value);
    static void updateCheckBox(QCheckBox *box, const QVariant &value);
    static void updateComboBox(QComboBox *combo, const QVariant &value, int role);
    static void updateLineEdit(QLineEdit *edit, const QVariant &value);
    static void updateSpinBox(QSpinBox *box, const QVariant &value);
    static void updateTextEdit(QTextEdit *edit, const QVariant &value);

    // The editors with a mixed or empty state: a delta spin box (setValue,
    // setMixed), a length spin box (setValue in its unit; an inner spin box
    // whose text is cleared) and a segmented control (findData,
    // setCurrentIndex).
    template <class DeltaSpinBox> static void updateDeltaSpinBox(DeltaSpinBox *box, const QVariant &value)
    {
        const bool blocked = box->blockSignals(true);
        if (value.isValid()) {
            box->setValue(value.toInt());
            box->setMixed(false);
        } else {
            box->setMixed(true);
        }
        box->blockSignals(blocked);
    }

    template <class LengthSpinBox> static void updateLengthSpinBox(LengthSpinBox *box, const QVariant &value)
    {
        const bool blocked = box->blockSignals(true);
        if (value.isValid()) {
            box->setValue(value.toDouble());
        } else if (auto *inner = box->template findChild<QAbstractSpinBox *>()) {
            const bool innerBlocked = inner->blockSignals(true);
            inner->clear();
            inner->blockSignals(innerBlocked);
        }
        box->blockSignals(blocked);
    }

    template <class SegmentedControl>
    static void updateSegmentedControl(SegmentedControl *control, const QVariant &value)
    {
        const bool blocked = control->blockSignals(true);
        control->setCurrentIndex(value.isValid() ? control->findData(value) : -1);
        control->blockSignals(blocked);
    }

protected:
    // A length box re-reads its value through a new unit's rounding, so each
    // coarser unit would move what it shows; these properties are shown from
    // the model again once the boxes have followed the unit. Call after the
    // boxes are made, so that this runs after theirs.
    void refreshOnUnitChange(const std::shared_ptr<LengthStrategy> &lengths, std::vector<int32_t> propertyIds);

    virtual void onValueChanged(int32_t propertyId, const QVariant &value) = 0;
    virtual void onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags) = 0;
    virtual void modelChanged(AbstractPropertyModel *previous, AbstractPropertyModel *current);

private:
    QPointer<AbstractPropertyModel> m_model;
};

} // namespace Tarnix

using Tarnix::AbstractPropertyWidget;
