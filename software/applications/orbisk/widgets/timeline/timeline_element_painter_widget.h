#pragma once

// The properties page of the element painter: the preset and parameters
// that the next element drawn on the timeline gets.

#include "tarnix_widgets/properties_view.h"
#include "tarnix_widgets/translatable_widget.h"

class LumekAppEngine;
class PresetTemplateEditorWidget;

class TimelineElementPainterWidget : public Tarnix::TranslatableWidget<PropertiesView<QWidget>, Ui::NoForm>
{
    Q_OBJECT
public:
    // The engine's element painter and preset library must outlive the page.
    explicit TimelineElementPainterWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    PresetTemplateEditorWidget *editorWidget() const { return m_editor; }

private:
    PresetTemplateEditorWidget *m_editor;
};
