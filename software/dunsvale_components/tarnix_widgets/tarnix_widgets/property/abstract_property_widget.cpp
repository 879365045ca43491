/*
 * Binds editor controls to a property model in both directions. Model signals arrive in
 * onValueChanged and onFlagsChanged, which subclasses implement and can serve with the static
 * update helpers; user edits go out through sendModelValue or sendModelOffset. The helpers block
 * the editor's signals while filling it, which keeps a model change from returning as an edit. A
 * refused edit is undone on screen by reading the model again.
 */
#include "tarnix_widgets/property/abstract_property_widget.h"

#include "tarnix_core/util/chrono_meta_type.h"
#include "tarnix_core/util/length_strategy.h"
#include "tarnix_widgets/input/natural_time_edit_widget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace Tarnix {

namespace {

// Blocks an editor's signals for a scope and gives back the state it had.
class PropertyEditorBlocker
{
public:
    // blockSignals returns the earlier state, so nested blockers work: an inner one restores true
    // and leaves the outer block in force.
    explicit PropertyEditorBlocker(QObject *editor) : m_editor(editor), m_wasBlocked(editor->blockSignals(true)) {}
    ~PropertyEditorBlocker() { m_editor->blockSignals(m_wasBlocked); }

    // A copy would restore the state a second time, possibly after the editor is gone.
    PropertyEditorBlocker(const PropertyEditorBlocker &) = delete;
    PropertyEditorBlocker &operator=(const PropertyEditorBlocker &) = delete;

private:
    QObject *m_editor;
    bool m_wasBlocked;
};

} // namespace

AbstractPropertyWidget::AbstractPropertyWidget(QWidget *parent) : QWidget(parent) {}

AbstractPropertyWidget::~AbstractPropertyWidget()
{
    // The subclass part is already destroyed here and the two handlers are pure virtual in this
    // class, so no model signal may arrive any more.
    if (m_model)
        disconnect(m_model.data(), nullptr, this, nullptr);
    m_model.clear();
    // The editors are deleted after this object is gone; one that loses the
    // focus on its way out (a spin box's editingFinished) must not reach it.
    for (QObject *editor : findChildren<QObject *>())
        disconnect(editor, nullptr, this, nullptr);
}

void AbstractPropertyWidget::refreshOnUnitChange(const std::shared_ptr<LengthStrategy> &lengths,
                                                 std::vector<int32_t> propertyIds)
{
    if (!lengths)
        return;
    // With this as context, the connection ends when the widget is destroyed. The ids are kept in
    // the lambda.
    connect(lengths.get(), &LengthStrategy::unitChanged, this, [this, ids = std::move(propertyIds)] {
        for (int32_t id : ids)
            refreshValue(id);
    });
}

void AbstractPropertyWidget::setModel(AbstractPropertyModel *model)
{
    if (model == m_model.data())
        return;
    const QPointer<AbstractPropertyModel> previous = m_model;
    // The old model's properties are reset to an invalid value and no flags, neither enabled nor
    // visible. Those the new model lacks stay that way. m_model still points to the old model
    // during this step.
    if (previous) {
        disconnect(previous.data(), nullptr, this, nullptr);
        for (int32_t id : previous->properties()) {
            onValueChanged(id, QVariant());
            onFlagsChanged(id, AbstractPropertyModel::Flags());
        }
    }
    m_model = model;
    if (model) {
        for (int32_t id : model->properties()) {
            onValueChanged(id, model->value(id));
            onFlagsChanged(id, model->flags(id));
        }
        // Connected after the first fill, so whatever the model emits during the fill does not
        // reach the handlers.
        connect(model, &AbstractPropertyModel::valueChanged, this, &AbstractPropertyWidget::onValueChanged);
        connect(model, &AbstractPropertyModel::flagsChanged, this, &AbstractPropertyWidget::onFlagsChanged);
    }
    // Runs last, when the editors already show the new model. Either argument can be null, the
    // first also when the old model was deleted elsewhere.
    modelChanged(previous.data(), model);
}

void AbstractPropertyWidget::modelChanged(AbstractPropertyModel *, AbstractPropertyModel *) {}

bool AbstractPropertyWidget::setModelValue(int32_t propertyId, const QVariant &value)
{
    // Without a model the edit counts as refused; the refreshValue that follows in sendModelValue
    // then does nothing.
    return m_model ? m_model->setValue(propertyId, value) : false;
}

bool AbstractPropertyWidget::offsetModelValue(int32_t propertyId, const QVariant &value)
{
    return m_model ? m_model->offsetValue(propertyId, value) : false;
}

bool AbstractPropertyWidget::sendModelValue(int32_t propertyId, const QVariant &value)
{
    const bool accepted = setModelValue(propertyId, value);
    if (!accepted)
        refreshValue(propertyId);
    return accepted;
}

bool AbstractPropertyWidget::sendModelOffset(int32_t propertyId, const QVariant &value)
{
    const bool accepted = offsetModelValue(propertyId, value);
    if (!accepted)
        refreshValue(propertyId);
    return accepted;
}

void AbstractPropertyWidget::refreshValue(int32_t propertyId)
{
    if (m_model)
        onValueChanged(propertyId, m_model->value(propertyId));
}

void AbstractPropertyWidget::updateTimeEdit(NaturalTimeEditWidget *edit, const QVariant &value)
{
    const PropertyEditorBlocker blocker(edit);
    const int type = millisecondsMetaType();
    // Duration values come first, then anything that reads as an int, which is used unchanged:
    // 1500 gives setTime(1500). Everything else empties the field.
    if (value.isValid() && value.canConvert(type)) {
        if (value.userType() == type) {
            edit->setTime(int(value.value<std::chrono::milliseconds>().count()));
        } else {
            // convert changes the variant in place, hence the copy. canConvert judges only the
            // types, so the conversion can still fail for this value, and the time is then 0.
            QVariant converted = value;
            edit->setTime(converted.convert(type) ? int(converted.value<std::chrono::milliseconds>().count()) : 0);
        }
    } else if (bool ok = false; value.isValid() && (value.toInt(&ok), ok)) {
        edit->setTime(value.toInt());
    } else {
        edit->clear();
    }
}

void AbstractPropertyWidget::updateButton(QAbstractButton *button, const QVariant &value)
{
    const PropertyEditorBlocker blocker(button);
    // A button has no mixed look, so an invalid value leaves the check state as it was.
    if (value.isValid() && button->isCheckable())
        button->setChecked(value.toBool());
}

void AbstractPropertyWidget::updateCheckBox(QCheckBox *box, const QVariant &value)
{
    const PropertyEditorBlocker blocker(box);
    if (value.isValid()) {
        // Showing the partial state below turns tristate on in Qt. It is turned off again here, or
        // user clicks would also step through the partial state.
        box->setTristate(false);
        box->setChecked(value.toBool());
    } else {
        box->setCheckState(Qt::PartiallyChecked);
    }
}

void AbstractPropertyWidget::updateComboBox(QComboBox *combo, const QVariant &value, int role)
{
    const PropertyEditorBlocker blocker(combo);
    // findData gives -1 for an unknown value, so that looks the same as no single value: nothing
    // is selected.
    combo->setCurrentIndex(value.isValid() ? combo->findData(value, role, Qt::MatchExactly | Qt::MatchCaseSensitive)
                                           : -1);
}

void AbstractPropertyWidget::updateLineEdit(QLineEdit *edit, const QVariant &value)
{
    const PropertyEditorBlocker blocker(edit);
    if (value.isValid())
        edit->setText(value.toString());
    else
        edit->clear();
}

void AbstractPropertyWidget::updateSpinBox(QSpinBox *box, const QVariant &value)
{
    const PropertyEditorBlocker blocker(box);
    if (value.isValid()) {
        box->setValue(value.toInt());
    } else {
        // clear empties only the text, so the number behind it is set first. A box with range 5 to
        // 100 that held 40 ends up blank with value 5; in the other order, setValue would write
        // text again.
        box->setValue(box->minimum());
        box->clear();
    }
}

void AbstractPropertyWidget::updateTextEdit(QTextEdit *edit, const QVariant &value)
{
    const PropertyEditorBlocker blocker(edit);
    // setText itself decides from the string whether to show it as plain or rich text.
    if (value.isValid())
        edit->setText(value.toString());
    else
        edit->clear();
}

} // namespace Tarnix
