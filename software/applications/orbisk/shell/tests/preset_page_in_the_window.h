#pragma once

// Two full white elements on the hall's row of a timeline scene, 0-4 s and
// 5-9 s, the scene open in the editor of the main window shown, and the
// properties panel's page that edits the selected elements' preset.

#include "scrubbed_scene_editor.h"

#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/scene/scene_editor_properties_widget.h"
#include "orbisk/widgets/timeline/timeline_element_painter_widget.h"

namespace editing_while_simulated {

class PresetPageInTheWindow : public ScrubbedSceneEditor<EditingWhileSimulated>
{
protected:
    void SetUp() override
    {
        ScrubbedSceneEditor::SetUp();
        const ObjectId timeline = contentOf(timelineScene);
        ASSERT_NE(timeline, Archive::INVALID_OBJECT);
        for (const Span &s : {Span{0, 4000, 0, 0}, Span{5000, 9000, 0, 0}})
            ASSERT_TRUE(addWhite(timeline, s));
        ASSERT_TRUE(settled());
        engine()->undoManager()->projectStack()->clear();
        LumekGui *gui = engine()->gui();
        gui->resize(1500, 950);
        gui->show();
        QCoreApplication::processEvents();
        openEditor(timelineScene);
        const bitvector ids = elementIds();
        for (quint32 id = 0; id < ids.size(); ++id)
            if (ids.testBit(id))
                made.push_back(id);
        ASSERT_EQ(made.size(), 2u);
        page = gui->findChild<SceneEditorPropertiesWidget *>();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->presetEditor(), nullptr);
    }

    void selectOnly(quint32 element)
    {
        elements()->select(element, 4 | 1);
        QCoreApplication::processEvents();
    }

    // Nothing selected and the Add tool on: the properties panel's page of
    // the painter, shown; none when it is not.
    TimelineElementPainterWidget *paintersPanel()
    {
        elements()->clearSelection();
        TimelineElementPainter *painter = engine()->timelineElementPainter();
        painter->addAction()->setChecked(true);
        QCoreApplication::processEvents();
        EXPECT_EQ(painter->mode(), TimelineElementPainter::Waiting);
        auto *panel = engine()->gui()->findChild<TimelineElementPainterWidget *>();
        EXPECT_TRUE(panel && panel->isVisible()) << "the properties panel shows the painter's page";
        return panel && panel->isVisible() ? panel : nullptr;
    }

    std::vector<quint32> made;
    SceneEditorPropertiesWidget *page = nullptr;
};

} // namespace editing_while_simulated
