/*
 * Builds a page around one preset template editor that is handed the element painter's own
 * parameters object rather than a separate set of values.
 */
#include "orbisk/widgets/timeline/timeline_element_painter_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/widgets/presets/preset_template_editor_widget.h"
#include "orbisk/widgets/scene_editor/timeline_element_painter.h"

#include <QVBoxLayout>

TimelineElementPainterWidget::TimelineElementPainterWidget(LumekAppEngine *engine, QWidget *parent)
    : TranslatableWidget(parent)
{
    setObjectName(QStringLiteral("TimelineElementPainterWidget"));
    TimelineElementPainterParameters *parameters = engine->timelineElementPainter()->parameters();
    m_editor = new PresetTemplateEditorWidget(engine, parameters, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    // Both actions come from the same parameters object that the editor was given.
    addTrailingAction(parameters->resetAction());
    addTrailingAction(parameters->randomiseAction());
}
