#pragma once

#include <QWidget>

class LumekAppEngine;
class PresetTemplateLibraryWidget;
class PresetTemplatePropertyEditorWidget;

namespace PresetTemplates {
class AbstractEditor;
class Library;
} // namespace PresetTemplates

// The template picker over the parameter panel, both following one preset
// editor.
class PresetTemplateEditorWidget : public QWidget
{
    Q_OBJECT
public:
    // The engine's library and the preset editor must outlive the widget.
    PresetTemplateEditorWidget(LumekAppEngine *engine, PresetTemplates::AbstractEditor *editor,
                               QWidget *parent = nullptr);
    PresetTemplateEditorWidget(PresetTemplates::Library *library, PresetTemplates::AbstractEditor *editor,
                               QWidget *parent = nullptr);

    PresetTemplateLibraryWidget *libraryWidget() const { return m_libraryWidget; }
    PresetTemplatePropertyEditorWidget *propertyPanel() const { return m_panel; }

private:
    PresetTemplates::AbstractEditor *m_editor;
    PresetTemplateLibraryWidget *m_libraryWidget;
    PresetTemplatePropertyEditorWidget *m_panel;
};
