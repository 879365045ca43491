// A colour list chasing along the wall, its steps edited on the scene
// editor's preset page while it plays: steps added and removed through the
// colour count, a step's popover opened from the keyboard, kept open over
// an undo and over the loss of its step; and lists of one colour and of
// none as a stored project may hold them.

#include "pattern_presets_fixture.h"

#include "orbisk/widgets/colour_chase_editor.h"
#include "orbisk/widgets/colour_picker_widget.h"

#include "lx_gui/presets/preset_property.h"

#include "tarnix_widgets/colour_button.h"
#include "tarnix_widgets/colour_picker.h"
#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/popover_widget.h"

#include <QSpinBox>
#include <QTest>

namespace colour_steps_on_the_preset_page {

using namespace editing_while_simulated;

const QUuid ColourSequenceChasePreset("{067FB6E4-4C65-486B-A680-11F61E1670C1}");

class ColourStepsOnThePresetPage : public PatternPresetsOnArrays
{
protected:
    void TearDown() override
    {
        PopoverWidget::closePopovers();
        closeEditor();
        PatternPresetsOnArrays::TearDown();
    }
    Rgb stepRgb(quint16 step) const
    {
        const RGBData c = PresetTemplates::toColour(presetEditor()->presetPropertyValue({PresetTemplates::Colour, step}));
        return {c.red, c.green, c.blue};
    }
    static Rgb shownRgb(const ColourChaseEditor *chase, uint step)
    {
        const RGBData c = chase->stepColour(step);
        return {c.red, c.green, c.blue};
    }
    int storedCount() const
    {
        return presetEditor()->presetPropertyValue({PresetTemplates::ColourCount, 0}).toInt();
    }
    // Every step the page shows is the stored one, as many as stored.
    void expectStepsAsStored(const ColourChaseEditor *chase, const std::string &step) const
    {
        SCOPED_TRACE(step);
        ASSERT_EQ(int(chase->stepCount()), storedCount());
        for (uint s = 0; s < chase->stepCount(); ++s) {
            EXPECT_EQ(shownRgb(chase, s), stepRgb(quint16(s))) << "step " << s;
            EXPECT_EQ(chase->stepButton(s)->colour(), chase->stepColour(s)) << "step " << s;
        }
    }
    void pick(quint32 argb)
    {
        ColourPickerWidget::shared()->picker()->setColour(argbToRGBData(argb));
        QCoreApplication::processEvents();
    }
    std::function<void()> countOf(const char *count) { return typeWhole(PresetTemplates::ColourCount, count); }
};

TEST_F(ColourStepsOnThePresetPage, StepsFollowTheCountAndAnOpenPopoverFollowsItsStep)
{
    addPresetScene(ColourSequenceChasePreset, {});
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    auto *chase = editorOf<ColourChaseEditor>(PresetTemplates::Colour);
    ASSERT_TRUE(chase);
    ASSERT_EQ(storedCount(), 4);
    expectStepsAsStored(chase, "as made");
    const Rgb third = stepRgb(2);

    countOf("6")();
    EXPECT_EQ(storedCount(), 6);
    expectStepsAsStored(chase, "two steps added");

    // The third step's popover from the keyboard, its pick undone while it
    // stays open: the open page goes back with the step.
    chase->stepButton(2)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chase->stepButton(2), Qt::Key_Space);
    ColourPickerWidget *shown = ColourPickerWidget::shared();
    ASSERT_TRUE(shown && shown->isVisible());
    EXPECT_EQ(shown->colour(), chase->stepColour(2));
    pick(0xFF00FF00u);
    EXPECT_EQ(stepRgb(2), Green);
    expectStepsAsStored(chase, "recoloured");
    page->grab().save(qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath()) +
                      QStringLiteral("/colour_steps_six.png"));
    undo();
    EXPECT_EQ(stepRgb(2), third);
    expectStepsAsStored(chase, "the pick undone");
    ASSERT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->colour(), chase->stepColour(2));
    QTest::keyClick(shown, Qt::Key_Escape);
    EXPECT_FALSE(shown->isVisible());

    // The last step's popover open while the count drops below it: its
    // picks reach no step.
    QTest::mouseClick(chase->stepButton(5), Qt::LeftButton);
    ASSERT_TRUE(shown->isVisible());
    afterAPause(countOf("3"))();
    EXPECT_EQ(storedCount(), 3);
    expectStepsAsStored(chase, "three steps removed");
    const std::vector<Rgb> kept{stepRgb(0), stepRgb(1), stepRgb(2)};
    pick(0xFF0000FFu);
    EXPECT_EQ(storedCount(), 3);
    EXPECT_EQ((std::vector<Rgb>{stepRgb(0), stepRgb(1), stepRgb(2)}), kept);
    PopoverWidget::closePopovers();

    undo();
    EXPECT_EQ(storedCount(), 6);
    expectStepsAsStored(chase, "the removal undone");
    undo();
    EXPECT_EQ(storedCount(), 4);
    expectStepsAsStored(chase, "the addition undone");
    redo();
    redo();
    EXPECT_EQ(storedCount(), 3);
    expectStepsAsStored(chase, "redone");
}

// A list of one colour shows one step over the whole strip and plays that
// colour; an empty one shows no step and plays nothing. Raising the count
// on the page makes them lists of the colours the page then shows.
TEST_F(ColourStepsOnThePresetPage, ListsOfOneColourAndOfNoneShowPlayAndGrow)
{
    const struct
    {
        const char *what;
        std::vector<Rgb> colours;
    } cases[] = {{"one colour", {Red}}, {"no colour", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto instance = preset(ColourSequenceChasePreset);
        ASSERT_TRUE(instance);
        TimelineElementDescription cue;
        ASSERT_TRUE(instance->apply(cue.content.parameters));
        auto p = cue.content.parameters.get<ColourSequenceParameters>();
        p.colours.clear();
        for (const Rgb &colour : c.colours)
            p.colours.append(PresetTemplates::makeColour(colour[0], colour[1], colour[2]));
        cue.content.parameters.set(p);
        addWallScene(cue);
        ASSERT_NO_FATAL_FAILURE(openEditor());
        ASSERT_TRUE(ShellTest::pressPlay(engine()));
        auto *chase = editorOf<ColourChaseEditor>(PresetTemplates::Colour);
        ASSERT_TRUE(chase);
        expectStepsAsStored(chase, "opened");
        EXPECT_EQ(chase->findChildren<ColourButton *>().size(), int(c.colours.size()));
        const QImage strip = chase->grab().toImage();
        const QColor end = strip.pixelColor(chase->width() - 1, int(dpiScaled(27)) + 2);
        if (c.colours.empty())
            EXPECT_NE(end, QColor(255, 0, 0));
        else
            EXPECT_EQ(end, QColor(255, 0, 0)) << "one step spans the strip";
        const Rgb want = c.colours.empty() ? Unlit : c.colours.front();
        EXPECT_TRUE(within([&] { return playedColour(pixels[0].element) == want; }))
            << text(playedColour(pixels[0].element));
        page->grab().save(qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath()) +
                          QStringLiteral("/colour_steps_%1.png").arg(c.colours.size()));

        countOf("4")();
        EXPECT_EQ(storedCount(), 4);
        expectStepsAsStored(chase, "grown to four");
        undo();
        expectStepsAsStored(chase, "undone");
        closeEditor();
    }
}

} // namespace colour_steps_on_the_preset_page
