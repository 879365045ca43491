/*
 * Each editor class has two bases: ProxyWidget makes it a widget around the inner control, and
 * AbstractPropertyEditor gives the common interface through which code handles it without knowing
 * its kind. refresh brings the preset editor's value in, and the protected write carries edits
 * out. The base keeps the preset editor and the property id that both directions share.
 */
#pragma once

// The typed editor widgets of a preset template's parameters. Each shows the
// value at (its id, 0) of a preset editor and writes every user change
// straight back to it.

#include "lx_gui/presets/preset_property.h"

#include "tarnix_widgets/proxy_widget.h"

#include <memory>

// The inner widgets are named here only as template arguments, so code that calls into one through
// ProxyWidget::widget() must include its header itself.
class ColourChaseEditor;
class IntensityEditWidget;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class TemperatureEditWidget;

namespace PresetTemplates {
class AbstractEditor;
}

namespace Tarnix {
class NaturalTimeEditWidget;
}

class AbstractPropertyEditor
{
public:
    // The colour, temperature and intensity editors ask for the label above, the others for it
    // beside them.
    enum LabelPlacement { LabelBeside = 1, LabelAbove = 2 };

    AbstractPropertyEditor(PresetTemplates::AbstractEditor *editor, PresetTemplates::PropertyId propertyId)
        : editor(editor), propertyId(propertyId)
    {
    }
    // createPropertyEditor hands out base pointers, so deleting through one must also destroy the
    // widget part.
    virtual ~AbstractPropertyEditor() = default;

    // The base is no QWidget itself; each subclass returns its own object here, so the result
    // lives exactly as long as the editor.
    virtual QWidget *widget() = 0;
    virtual int labelPlacement() const = 0;
    // Shows the editor's value with the inner widget's signals blocked, so
    // showing never writes back.
    virtual void refresh() = 0;

    // Not owned, and dereferenced on each read and write, so the preset editor must outlive this
    // object as long as it is used.
    PresetTemplates::AbstractEditor *const editor;
    const PresetTemplates::PropertyId propertyId;

protected:
    // Reads index 0 only; the colour editor fetches its further steps itself.
    QVariant ownValue() const;
    // The single-valued editors pass index 0, the colour editor passes the step.
    void write(quint16 index, const QVariant &value);
};

class BooleanPropertyEditorWidget : public ProxyWidget<QCheckBox>, public AbstractPropertyEditor
{
public:
    BooleanPropertyEditorWidget(PresetTemplates::AbstractEditor *editor, const PresetTemplates::BooleanProperty &p);
    QWidget *widget() override { return this; }
    int labelPlacement() const override { return LabelBeside; }
    void refresh() override;
};

// The one editor here whose property spans several indices. It also depends on the colour count
// property, so it needs a refresh when that count changes.
class ColourPropertyEditorWidget : public ProxyWidget<ColourChaseEditor>, public AbstractPropertyEditor
{
public:
    ColourPropertyEditorWidget(PresetTemplates::AbstractEditor *editor, const PresetTemplates::ColourProperty &p);
    QWidget *widget() override { return this; }
    int labelPlacement() const override { return LabelAbove; }
    void refresh() override;
};

class ColourTemperaturePropertyEditorWidget : public ProxyWidget<TemperatureEditWidget>, public AbstractPropertyEditor
{
public:
    ColourTemperaturePropertyEditorWidget(PresetTemplates::AbstractEditor *editor,
                                          const PresetTemplates::ColourTemperatureProperty &p);
    QWidget *widget() override { return this; }
    int labelPlacement() const override { return LabelAbove; }
    void refresh() override;
};

class DiscretePropertyEditorWidget : public ProxyWidget<QComboBox>, public AbstractPropertyEditor
{
public:
    DiscretePropertyEditorWidget(PresetTemplates::AbstractEditor *editor, const PresetTemplates::DiscreteProperty &p);
    QWidget *widget() override { return this; }
    int labelPlacement() const override { return LabelBeside; }
    void refresh() override;
};

class FloatingPointPropertyEditorWidget : public ProxyWidget<QDoubleSpinBox>, public AbstractPropertyEditor
{
public:
    FloatingPointPropertyEditorWidget(PresetTemplates::AbstractEditor *editor,
                                      const PresetTemplates::FloatingPointProperty &p);
    QWidget *widget() override { return this; }
    int labelPlacement() const override { return LabelBeside; }
    void refresh() override;
};

class IntensityPropertyEditorWidget : public ProxyWidget<IntensityEditWidget>, public AbstractPropertyEditor
{
public:
    IntensityPropertyEditorWidget(PresetTemplates::AbstractEditor *editor,
                                  const PresetTemplates::IntensityProperty &p);
    QWidget *widget() override { return this; }
    int labelPlacement() const override { return LabelAbove; }
    void refresh() override;
};

// Writes when editing ends and not on each key, and only if the user typed since the last refresh.
class TimePropertyEditorWidget : public ProxyWidget<Tarnix::NaturalTimeEditWidget>, public AbstractPropertyEditor
{
public:
    TimePropertyEditorWidget(PresetTemplates::AbstractEditor *editor, const PresetTemplates::TimeProperty &p);
    QWidget *widget() override { return this; }
    int labelPlacement() const override { return LabelBeside; }
    void refresh() override;

private:
    void writeTime();

    // Limits in milliseconds, applied when writing. refresh ignores them, so a stored time outside
    // them is shown as it is.
    qint64 m_minimum;
    qint64 m_maximum;
    // Follows the text while the user types, since the widget's time no longer tells an emptied
    // field when writeTime runs.
    bool m_empty = false;
    // Set by typing and cleared by refresh, so a second end of editing without new typing writes
    // nothing.
    bool m_edited = false;
};

class UnsignedIntegerPropertyEditorWidget : public ProxyWidget<QSpinBox>, public AbstractPropertyEditor
{
public:
    UnsignedIntegerPropertyEditorWidget(PresetTemplates::AbstractEditor *editor,
                                        const PresetTemplates::UnsignedIntegerProperty &p);
    QWidget *widget() override { return this; }
    int labelPlacement() const override { return LabelBeside; }
    void refresh() override;
};

// The typed editor for the descriptor's kind, without a parent.
std::unique_ptr<AbstractPropertyEditor> createPropertyEditor(const PresetTemplates::PropertyDescriptor &descriptor,
                                                             PresetTemplates::AbstractEditor *editor);
