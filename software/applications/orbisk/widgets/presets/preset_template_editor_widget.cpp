/*
 * Joins a template picker and a parameter panel to one preset editor. A choice in the picker goes
 * to the editor's setPresetTemplate, and the editor's presetTemplateIdChanged goes back to the
 * picker. The picker shows that id with its signals blocked, so the circle ends there.
 */
#include "orbisk/widgets/presets/preset_template_editor_widget.h"

#include "orbisk/widgets/presets/preset_template_library_widget.h"
#include "orbisk/widgets/presets/preset_template_property_editor_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"

#include "lx_gui/presets/lumek_preset_library.h"

#include <QVBoxLayout>

// Only takes the library from the engine, which must not be null, and leaves the rest to the other
// constructor.
PresetTemplateEditorWidget::PresetTemplateEditorWidget(LumekAppEngine *engine,
                                                       PresetTemplates::AbstractEditor *editor, QWidget *parent)
    : PresetTemplateEditorWidget(engine->presetLibrary(), editor, parent)
{
}

PresetTemplateEditorWidget::PresetTemplateEditorWidget(PresetTemplates::Library *library,
                                                       PresetTemplates::AbstractEditor *editor, QWidget *parent)
    : QWidget(parent), m_editor(editor), m_libraryWidget(new PresetTemplateLibraryWidget(library, this))
{
    connect(m_libraryWidget, &PresetTemplateLibraryWidget::presetActivated, editor,
            &PresetTemplates::AbstractEditor::setPresetTemplate);
    m_panel = new PresetTemplatePropertyEditorWidget(editor, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch 0 against 1 gives spare height to the panel.
    layout->addWidget(m_libraryWidget, 0);
    layout->addWidget(m_panel, 1);
    connect(editor, &PresetTemplates::AbstractEditor::presetTemplateIdChanged, m_libraryWidget,
            &PresetTemplateLibraryWidget::setPresetTemplate);
}
