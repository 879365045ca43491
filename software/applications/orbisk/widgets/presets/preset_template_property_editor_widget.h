#pragma once

#include "lx_gui/presets/preset_property.h"

#include <QWidget>

#include <map>

class AbstractPropertyEditor;
class QGridLayout;

namespace PresetTemplates {
class AbstractEditor;
}

// A preset editor's parameters as a grid of labels and typed editors, rebuilt
// whenever the template's parameter list changes.
class PresetTemplatePropertyEditorWidget : public QWidget
{
    Q_OBJECT
public:
    // The preset editor must outlive this widget.
    PresetTemplatePropertyEditorWidget(PresetTemplates::AbstractEditor *editor, QWidget *parent = nullptr);

    QGridLayout *grid() const { return m_grid; }
    // The editors refreshed on a value change, by id; not owning.
    const std::map<PresetTemplates::PropertyId, AbstractPropertyEditor *> &editors() const { return m_editors; }

    void rebuild();
    void refreshValues();

private:
    PresetTemplates::AbstractEditor *m_editor;
    std::map<PresetTemplates::PropertyId, AbstractPropertyEditor *> m_editors;
    QGridLayout *m_grid;
};
