/*
 * Each editor ties one input widget to one parameter of a preset editor, addressed by property id
 * and index. refresh reads the parameter and shows it with the widget's signals blocked; a user
 * change leaves the widget as a signal and goes through write to the preset editor. The colour
 * editor uses one index per step, and the time editor waits for the end of editing before it
 * writes. createPropertyEditor picks the class from the kind of descriptor.
 */
#include "orbisk/widgets/presets/preset_property_editors.h"

#include "orbisk/widgets/colour_chase_editor.h"
#include "orbisk/widgets/presets/intensity_edit_widget.h"

#include "lx_gui/widgets/preset_element_editor.h"
#include "lx_gui/widgets/temperature_edit_widget.h"

#include "tarnix_widgets/input/natural_time_edit_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QIcon>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <climits>

namespace {

// A level that does not convert shows as 0, like the other numeric editors.
quint16 levelOf(const QVariant &value)
{
    bool ok = false;
    const uint v = value.toUInt(&ok);
    // The cap comes before the narrowing: 70000 becomes 65535, where a bare cast would wrap it to
    // 4464.
    return ok ? quint16(std::min<uint>(v, 0xFFFF)) : 0;
}

// Any non-empty text converts to true in Qt; only texts that say true count.
bool toBool(const QVariant &value)
{
    // " TRUE " and "1" count as true, "yes" and "2" as false. Values of other types keep Qt's own
    // conversion.
    if (value.userType() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
    }
    return value.toBool();
}

} // namespace

QVariant AbstractPropertyEditor::ownValue() const
{
    return editor->presetPropertyValue(PresetTemplates::PropertyKey{propertyId, 0});
}

void AbstractPropertyEditor::write(quint16 index, const QVariant &value)
{
    editor->setPresetPropertyValue(PresetTemplates::PropertyKey{propertyId, index}, value);
}

BooleanPropertyEditorWidget::BooleanPropertyEditorWidget(PresetTemplates::AbstractEditor *editor, const PresetTemplates::BooleanProperty &p)
    : AbstractPropertyEditor(editor, p.propertyId)
{
    setWidget(new QCheckBox);
    QObject::connect(ProxyWidget::widget(), &QCheckBox::toggled, this, [this](bool on) { write(0, on); });
}

void BooleanPropertyEditorWidget::refresh()
{
    // toggled also fires for setChecked, so without the blocker a refresh would write the shown
    // value back as an edit.
    const QSignalBlocker blocker(ProxyWidget::widget());
    ProxyWidget::widget()->setChecked(toBool(ownValue()));
}

ColourPropertyEditorWidget::ColourPropertyEditorWidget(PresetTemplates::AbstractEditor *editor, const PresetTemplates::ColourProperty &p)
    : AbstractPropertyEditor(editor, p.propertyId)
{
    setWidget(new ColourChaseEditor);
    // Only the lowest bit of flags matters here: 1 and 3 enable the temperature, 0 and 2 do not.
    ProxyWidget::widget()->temperatureEnabled = (p.flags & 1) != 0;
    QObject::connect(ProxyWidget::widget(), &ColourChaseEditor::colourChanged, this,
                     [this](unsigned step, RGBData colour) { write(quint16(step), PresetTemplates::fromColour(colour)); });
}

void ColourPropertyEditorWidget::refresh()
{
    ColourChaseEditor *chase = ProxyWidget::widget();
    const QSignalBlocker blocker(chase);
    // The step count is the colour count parameter's, whatever this editor's id.
    const QVariant count = editor->presetPropertyValue(PresetTemplates::PropertyKey{PresetTemplates::ColourCount, 0});
    // One step is shown when the preset editor returns no colour count at all. This differs from a
    // count of 0, which shows none.
    unsigned n = 1;
    if (count.isValid()) {
        bool ok = false;
        const int asInt = count.toInt(&ok);
        // A count that does not convert or is negative shows no steps.
        n = ok && asInt > 0 ? unsigned(asInt) : 0;
        // Bound by the key's index range, so a huge count cannot build
        // millions of steps.
        n = std::min<unsigned>(n, 0xFFFF);
    }
    // The steps are created before the loop colours them. Step s takes its colour from index s of
    // this editor's own property, the same index the constructor's handler writes.
    chase->setStepCount(n);
    for (unsigned s = 0; s < n; ++s)
        chase->setStepColour(s, PresetTemplates::toColour(editor->presetPropertyValue(PresetTemplates::PropertyKey{propertyId, quint16(s)})));
}

ColourTemperaturePropertyEditorWidget::ColourTemperaturePropertyEditorWidget(PresetTemplates::AbstractEditor *editor,
                                                                             const PresetTemplates::ColourTemperatureProperty &p)
    : AbstractPropertyEditor(editor, p.propertyId)
{
    setWidget(new TemperatureEditWidget);
    // The cast puts an int into the variant instead of a quint16.
    QObject::connect(ProxyWidget::widget(), &TemperatureEditWidget::valueChanged, this,
                     [this](quint16 v) { write(0, int(v)); });
}

void ColourTemperaturePropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(ProxyWidget::widget());
    ProxyWidget::widget()->setValue(levelOf(ownValue()));
}

DiscretePropertyEditorWidget::DiscretePropertyEditorWidget(PresetTemplates::AbstractEditor *editor, const PresetTemplates::DiscreteProperty &p)
    : AbstractPropertyEditor(editor, p.propertyId)
{
    auto *combo = new QComboBox;
    // The option's value is kept as a uint in the item data, the type refresh searches for. The
    // visible text is translated and takes no part in the lookup.
    for (const PresetTemplates::DiscreteOption &option : p.options)
        combo->addItem(QIcon(), QCoreApplication::translate("PresetTemplates", option.name), uint(option.value));
    setWidget(combo);
    // activated fires only for a choice the user makes, also when the same option is chosen again,
    // and not for setCurrentIndex.
    QObject::connect(combo, qOverload<int>(&QComboBox::activated), this,
                     [this, combo](int index) { write(0, combo->itemData(index)); });
}

void DiscretePropertyEditorWidget::refresh()
{
    QComboBox *combo = ProxyWidget::widget();
    const QSignalBlocker blocker(combo);
    const QVariant value = ownValue();
    bool ok = false;
    const uint v = value.toUInt(&ok);
    // A value that does not convert, or that no option has, gives -1 and leaves the combo box
    // without a selection.
    combo->setCurrentIndex(ok ? combo->findData(v, Qt::UserRole) : -1);
}

FloatingPointPropertyEditorWidget::FloatingPointPropertyEditorWidget(PresetTemplates::AbstractEditor *editor,
                                                                     const PresetTemplates::FloatingPointProperty &p)
    : AbstractPropertyEditor(editor, p.propertyId)
{
    auto *spin = new QDoubleSpinBox;
    // With tracking off, typing 12.5 is signalled once when editing ends, not after each key.
    spin->setKeyboardTracking(false);
    // The decimals go before the range because the spin box rounds its bounds to them: at the
    // default of 2, a minimum of 0.001 would become 0.
    spin->setDecimals(p.decimals);
    spin->setRange(p.minimum, p.maximum);
    spin->setSingleStep(p.singleStep);
    setWidget(spin);
    refresh();
    // Connected last, because setting the range can move the spin box's initial value and signal
    // it, and that must not be written to the preset.
    QObject::connect(spin, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                     [this](double v) { write(0, v); });
}

void FloatingPointPropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(ProxyWidget::widget());
    // A value that does not convert reads as 0, which the spin box then pulls into its range: with
    // a minimum of 1 it shows 1.
    ProxyWidget::widget()->setValue(ownValue().toDouble());
}

IntensityPropertyEditorWidget::IntensityPropertyEditorWidget(PresetTemplates::AbstractEditor *editor, const PresetTemplates::IntensityProperty &p)
    : AbstractPropertyEditor(editor, p.propertyId)
{
    setWidget(new IntensityEditWidget);
    QObject::connect(ProxyWidget::widget(), &IntensityEditWidget::valueChanged, this,
                     [this](quint16 v) { write(0, int(v)); });
}

void IntensityPropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(ProxyWidget::widget());
    // A value above 255 empties both controls of the widget. Thanks to the cap in levelOf, 65536
    // arrives as 65535 and shows empty too, where a wrapped value would show 0.
    ProxyWidget::widget()->setValue(levelOf(ownValue()));
}

TimePropertyEditorWidget::TimePropertyEditorWidget(PresetTemplates::AbstractEditor *editor, const PresetTemplates::TimeProperty &p)
    : AbstractPropertyEditor(editor, p.propertyId), m_minimum(p.minimumMs), m_maximum(p.maximumMs)
{
    setWidget(new NaturalTimeEditWidget);
    // The line edit rewrites its text from its time before this editor
    // hears of the edit, so an emptied field is remembered as it is typed.
    QObject::connect(ProxyWidget::widget(), &QLineEdit::textEdited, this, [this](const QString &text) {
        m_empty = text.trimmed().isEmpty();
        m_edited = true;
    });
    // editingFinished comes on Return and on loss of focus, with or without typing, so writeTime
    // has to check m_edited.
    QObject::connect(ProxyWidget::widget(), &QLineEdit::editingFinished, this, [this] { writeTime(); });
}

void TimePropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(ProxyWidget::widget());
    // Out of the widget's range a time shows as the longest it can hold.
    const qint64 ms = PresetTemplates::toMilliseconds(ownValue(), 0);
    // The clamp is done in 64 bits before the cast to int; a negative time shows as 0.
    ProxyWidget::widget()->setTime(int(std::clamp<qint64>(ms, 0, INT_MAX)));
    m_empty = ProxyWidget::widget()->time() == NaturalTimeEditWidget::NoTime;
    m_edited = false;
}

void TimePropertyEditorWidget::writeTime()
{
    // Focus merely passing through the field would otherwise give every
    // selected element the first one's time.
    if (!m_edited)
        return;
    // An emptied field stands for the longest time, which the next line cuts to the property's
    // maximum.
    const qint64 t = m_empty ? qint64(INT_MAX) : qint64(ProxyWidget::widget()->time());
    // With limits of 100 and 60000 ms, a typed 50 is written as 100 and an emptied field as 60000.
    // The minimum is applied last and wins if the limits ever cross.
    const qint64 v = std::max(m_minimum, std::min(t, m_maximum));
    write(0, PresetTemplates::fromMilliseconds(std::chrono::milliseconds(v)));
    // A write that changes nothing reports no new values, and the field
    // would keep the typed or emptied text instead of the time it holds.
    refresh();
}

UnsignedIntegerPropertyEditorWidget::UnsignedIntegerPropertyEditorWidget(PresetTemplates::AbstractEditor *editor,
                                                                         const PresetTemplates::UnsignedIntegerProperty &p)
    : AbstractPropertyEditor(editor, p.propertyId)
{
    auto *spin = new QSpinBox;
    spin->setKeyboardTracking(false);
    spin->setRange(p.minimum, p.maximum);
    // With wrapping on, a step up from the maximum lands on the minimum, and a step down from the
    // minimum on the maximum.
    spin->setWrapping(p.wrapping);
    setWidget(spin);
    refresh();
    // The value is written as a uint, the type refresh reads back.
    QObject::connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) { write(0, uint(v)); });
}

void UnsignedIntegerPropertyEditorWidget::refresh()
{
    const QSignalBlocker blocker(ProxyWidget::widget());
    ProxyWidget::widget()->setValue(int(ownValue().toUInt()));
}

// The caller owns the result. If the widget is also given a Qt parent, one of the two owners has
// to let go, or it is deleted twice.
std::unique_ptr<AbstractPropertyEditor> createPropertyEditor(const PresetTemplates::PropertyDescriptor &descriptor,
                                                             PresetTemplates::AbstractEditor *editor)
{
    return std::visit(
        [editor](const auto &p) -> std::unique_ptr<AbstractPropertyEditor> {
            using T = std::decay_t<decltype(p)>;
            // if constexpr drops the branches that do not match, which is needed because each
            // constructor takes only its own property type. A new kind without a branch here falls
            // to the last one, which expects an UnsignedIntegerProperty.
            if constexpr (std::is_same_v<T, PresetTemplates::BooleanProperty>)
                return std::make_unique<BooleanPropertyEditorWidget>(editor, p);
            else if constexpr (std::is_same_v<T, PresetTemplates::ColourProperty>)
                return std::make_unique<ColourPropertyEditorWidget>(editor, p);
            else if constexpr (std::is_same_v<T, PresetTemplates::ColourTemperatureProperty>)
                return std::make_unique<ColourTemperaturePropertyEditorWidget>(editor, p);
            else if constexpr (std::is_same_v<T, PresetTemplates::DiscreteProperty>)
                return std::make_unique<DiscretePropertyEditorWidget>(editor, p);
            else if constexpr (std::is_same_v<T, PresetTemplates::FloatingPointProperty>)
                return std::make_unique<FloatingPointPropertyEditorWidget>(editor, p);
            else if constexpr (std::is_same_v<T, PresetTemplates::IntensityProperty>)
                return std::make_unique<IntensityPropertyEditorWidget>(editor, p);
            else if constexpr (std::is_same_v<T, PresetTemplates::TimeProperty>)
                return std::make_unique<TimePropertyEditorWidget>(editor, p);
            else
                return std::make_unique<UnsignedIntegerPropertyEditorWidget>(editor, p);
        },
        descriptor);
}
