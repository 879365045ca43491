/*
 * Turns a preset editor's property list into grid rows and keeps their values current. The rebuild
 * step makes the labels and editors and fills a map by property id; the refresh step walks that
 * map, so it reaches just the editors made by the latest rebuild. The constructor runs both, in
 * that order.
 */
#include "orbisk/widgets/presets/preset_template_property_editor_widget.h"

#include "orbisk/widgets/presets/preset_property_editors.h"

#include "lx_gui/widgets/preset_element_editor.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

PresetTemplatePropertyEditorWidget::PresetTemplatePropertyEditorWidget(PresetTemplates::AbstractEditor *editor, QWidget *parent)
    : QWidget(parent), m_editor(editor), m_grid(new QGridLayout)
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setColumnStretch(0, 0);
    m_grid->setColumnStretch(1, 1);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addLayout(m_grid);
    box->addStretch(1);
    connect(editor, &PresetTemplates::AbstractEditor::propertiesChanged, this, &PresetTemplatePropertyEditorWidget::rebuild);
    connect(editor, &PresetTemplates::AbstractEditor::propertyValuesChanged, this, &PresetTemplatePropertyEditorWidget::refreshValues);
    // The editor may already hold a template when the panel is made.
    rebuild();
    refreshValues();
}

void PresetTemplatePropertyEditorWidget::rebuild()
{
    m_editors.clear();
    // The layout gives up its item but not the widget, so both are deleted here; otherwise old
    // widgets would linger as children of the panel. A null item means the grid is empty.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int row = 0;
    for (const PresetTemplates::PropertyDescriptor &descriptor : m_editor->properties()) {
        AbstractPropertyEditor *editor = createPropertyEditor(descriptor, m_editor).release();
        QWidget *widget = editor->widget();
        widget->setParent(this);
        m_editors[editor->propertyId] = editor;
        auto *label = new QLabel(PresetTemplates::propertyLabel(editor->propertyId), this);
        // A label above spans both columns and puts its editor in the next row: starting at row 0,
        // the label takes row 0, the editor row 1, and the next property starts at row 2.
        if (editor->labelPlacement() == AbstractPropertyEditor::LabelAbove) {
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_grid->addWidget(label, row, 0, 1, 2);
            m_grid->addWidget(widget, row + 1, 0, 1, 2);
            row += 2;
        } else {
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->addWidget(label, row, 0);
            m_grid->addWidget(widget, row, 1);
            row += 1;
        }
    }
}

void PresetTemplatePropertyEditorWidget::refreshValues()
{
    for (const auto &entry : m_editors)
        entry.second->refresh();
}
