// The colour popover as the scene editor's preset page opens it for a step
// of a playing preset's colours: it opens on the step's colour, every pick
// reaches the preset at once, a drag over the picker is one undo step, and
// a second step's popover takes over from the first.

#include "pattern_presets_fixture.h"

#include "orbisk/widgets/colour_chase_editor.h"
#include "orbisk/widgets/colour_picker_widget.h"

#include "lx_gui/presets/preset_property.h"

#include "tarnix_widgets/colour_button.h"
#include "tarnix_widgets/colour_picker.h"
#include "tarnix_widgets/popover_widget.h"

#include <QTest>

namespace colour_popover_on_the_preset_page {

using namespace editing_while_simulated;

// The built-in halo: two colours and a loop time.
const QUuid HaloTemplate("{7CA088C7-CAC6-452B-A45F-022357373392}");

class ColourPopoverOnThePresetPage : public PatternPresetsOnArrays
{
protected:
    void TearDown() override
    {
        PopoverWidget::closePopovers();
        closeEditor();
        PatternPresetsOnArrays::TearDown();
    }
    std::vector<int> stepRgb(quint16 step) const
    {
        const RGBData c = PresetTemplates::toColour(presetEditor()->presetPropertyValue({PresetTemplates::Colour, step}));
        return {c.red, c.green, c.blue};
    }
};

TEST_F(ColourPopoverOnThePresetPage, StepColoursPickedInThePopoverPlayAndUndoAsOneStep)
{
    addPresetScene(HaloTemplate, {});
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    auto *chase = editorOf<ColourChaseEditor>(PresetTemplates::Colour);
    ASSERT_TRUE(chase);
    ASSERT_GE(chase->stepCount(), 2u);
    const std::vector<int> first = stepRgb(0), second = stepRgb(1);
    ASSERT_NE(second, (std::vector<int>{255, 0, 0}));
    ASSERT_NE(first, (std::vector<int>{0, 255, 0}));

    QTest::mouseClick(chase->stepButton(1), Qt::LeftButton);
    ColourPickerWidget *shown = ColourPickerWidget::shared();
    ASSERT_TRUE(shown && shown->isVisible());
    EXPECT_EQ(shown->colour(), chase->stepColour(1)) << "it opens on the step's colour";
    page->window()->grab().save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR))
                                    .filePath(QStringLiteral("colour_popover_preset_page.png")));

    // A drag over the picker: each colour reaches the preset as it comes.
    for (quint32 argb : {0xFF00FF00u, 0xFFFFFF00u, 0xFFFF0000u}) {
        shown->picker()->setColour(argbToRGBData(argb));
        QCoreApplication::processEvents();
        const RGBData step = chase->stepColour(1);
        EXPECT_EQ(rgbDataToArgb(step) & 0xFFFFFFu, argb & 0xFFFFFFu);
        EXPECT_EQ(rgbDataToArgb(chase->stepButton(1)->colour()) & 0xFFFFFFu, argb & 0xFFFFFFu);
    }
    EXPECT_EQ(stepRgb(1), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(stepRgb(0), first);
    wallShot(QStringLiteral("colour_popover_preset_red.png"));

    // The first step's popover replaces the second's; later picks reach the
    // first step alone.
    QTest::mouseClick(chase->stepButton(0), Qt::LeftButton);
    EXPECT_EQ(ColourPickerWidget::shared(), shown);
    ASSERT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->colour(), chase->stepColour(0));
    shown->picker()->setColour(argbToRGBData(0xFF00FF00u));
    QCoreApplication::processEvents();
    EXPECT_EQ(stepRgb(0), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(stepRgb(1), (std::vector<int>{255, 0, 0}));
    PopoverWidget::closePopovers();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(stepRgb(0), (std::vector<int>{0, 255, 0})) << "closing changes nothing";

    undo();
    EXPECT_EQ(stepRgb(0), first);
    EXPECT_EQ(stepRgb(1), (std::vector<int>{255, 0, 0}));
    undo();
    EXPECT_EQ(stepRgb(1), second) << "the drag undoes as one step";
    EXPECT_EQ(rgbDataToArgb(chase->stepColour(1)) & 0xFFFFFFu,
              quint32(second[0] << 16 | second[1] << 8 | second[2]));
    redo();
    redo();
    EXPECT_EQ(stepRgb(0), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(stepRgb(1), (std::vector<int>{255, 0, 0}));
}

} // namespace colour_popover_on_the_preset_page
