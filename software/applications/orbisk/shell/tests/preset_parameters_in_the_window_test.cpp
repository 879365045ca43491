// A timeline scene's elements edited on the preset page of the main
// window's properties panel while the scene plays: a loop time typed past
// its ends and passed through by the focus with two elements of differing
// times selected, and a white's intensity and temperature set by mouse and
// keyboard, each edit one step to undo and redo, followed by the dimmers
// and kept through saving and opening the file again; and the painter's
// panel following its own edits.

#include "preset_page_in_the_window.h"

#include "orbisk/widgets/colour_chase_editor.h"
#include "orbisk/widgets/presets/intensity_edit_widget.h"
#include "orbisk/widgets/presets/preset_property_editors.h"
#include "orbisk/widgets/presets/preset_template_editor_widget.h"
#include "orbisk/widgets/presets/preset_template_property_editor_widget.h"

#include "lx_gui/presets/preset_property.h"
#include "lx_gui/widgets/preset_element_editor.h"
#include "lx_gui/widgets/temperature_edit_widget.h"

#include "tarnix_widgets/colour_slider.h"
#include "tarnix_widgets/input/natural_time_edit_widget.h"

#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace editing_while_simulated {

namespace {

const QUuid WhiteTemplate("{14DEE066-6E25-4282-B443-58FE721A7D03}");
const QUuid SingleWipeTemplate("{84AA7D3B-4D20-4B7F-8754-56684EC96801}");
const QUuid ColourSequenceChaseTemplate("{067FB6E4-4C65-486B-A680-11F61E1670C1}");

} // namespace

class PresetParametersInTheWindow : public PresetPageInTheWindow
{
protected:
    void SetUp() override
    {
        PresetPageInTheWindow::SetUp();
        // The timeline panel opens as a window of its own; the properties
        // panel's fields take the keyboard only in the active window.
        QApplication::setActiveWindow(engine()->gui());
        QCoreApplication::processEvents();
    }

    PresetTemplates::ElementEditor *presets() const { return elements()->elementEditor(); }
    void selectBoth()
    {
        elements()->selectAll();
        QCoreApplication::processEvents();
    }
    // Both elements given the template, then each its own values, as
    // earlier edits left them; the undo stack starts empty from there.
    void madeWith(const QUuid &uuid, const std::vector<std::pair<PresetTemplates::PropertyKey, QVariant>> &first,
                  const std::vector<std::pair<PresetTemplates::PropertyKey, QVariant>> &second)
    {
        selectBoth();
        presets()->setPresetTemplate(qint16(engine()->presetLibrary()->indexOf(uuid)));
        for (size_t i = 0; i < 2; ++i) {
            selectOnly(made[i]);
            for (const auto &value : i == 0 ? first : second)
                presets()->setPresetPropertyValue(value.first, value.second);
        }
        steps()->clear();
        QCoreApplication::processEvents();
    }
    template <class Widget> Widget *editorOf(PresetTemplates::PropertyId id) const
    {
        const auto &editors = page->presetEditor()->propertyPanel()->editors();
        const auto at = editors.find(id);
        return at == editors.end() ? nullptr : at->second->widget()->findChild<Widget *>();
    }
    // The value an element's preset holds, read from the timeline.
    QVariant stored(quint32 element, PresetTemplates::PropertyKey key) const
    {
        const auto timeline = Archive::getObject<Timeline>(edited, db);
        if (!timeline)
            return {};
        const ContentParameters &parameters = timeline->elementContent(element).parameters;
        auto preset = engine()->presetLibrary()->createTemplate(parameters.templateIndex());
        if (!preset)
            return {};
        preset->load(parameters);
        return preset->value(parameters, key);
    }
    qint64 storedMs(quint32 element, PresetTemplates::PropertyId id) const
    {
        return PresetTemplates::toMilliseconds(stored(element, {id, 0}), -1);
    }

};

// Tabbing through the loop time of two elements that loop at different
// rates leaves both as they were; a typed time sets both in one step, past
// its ends as far as they reach, and the field always shows the time held.
TEST_F(PresetParametersInTheWindow, ALoopTimeIsWrittenOnlyWhenTypedAndShownAsHeld)
{
    using namespace PresetTemplates;
    madeWith(SingleWipeTemplate, {{{LoopTime, 0}, fromMilliseconds(std::chrono::milliseconds(7000))}},
             {{{LoopTime, 0}, fromMilliseconds(std::chrono::milliseconds(50000))}});
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    selectBoth();
    auto *time = editorOf<NaturalTimeEditWidget>(LoopTime);
    auto *angle = editorOf<QSpinBox>(Angle);
    ASSERT_TRUE(time && angle);
    ASSERT_TRUE(engine()->gui()->isActiveWindow());
    EXPECT_EQ(time->text(), QStringLiteral("7.00")) << "the first element's time shows";

    time->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(time->hasFocus());
    QTest::keyClick(time, Qt::Key_Tab);
    angle->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(time->hasFocus());
    EXPECT_EQ(storedMs(made[0], LoopTime), 7000);
    EXPECT_EQ(storedMs(made[1], LoopTime), 50000) << "the focus passing through sets nothing";
    EXPECT_EQ(steps()->count(), 0);

    const auto typed = [&](const char *text) {
        time->setFocus();
        time->selectAll();
        QTest::keyClick(time, Qt::Key_Backspace);
        QTest::keyClicks(time, QString::fromLatin1(text));
        QTest::keyClick(time, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    typed("20");
    EXPECT_EQ(storedMs(made[0], LoopTime), 20000);
    EXPECT_EQ(storedMs(made[1], LoopTime), 20000);
    EXPECT_EQ(steps()->count(), 1);
    EXPECT_EQ(steps()->undoText(), QStringLiteral("Set Loop time"));
    steps()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(storedMs(made[0], LoopTime), 7000);
    EXPECT_EQ(storedMs(made[1], LoopTime), 50000) << "each element gets its own time back";
    EXPECT_EQ(time->text(), QStringLiteral("7.00"));
    steps()->redo();
    QCoreApplication::processEvents();
    EXPECT_EQ(storedMs(made[1], LoopTime), 20000);

    // The wipe's loop runs from 1 s to 2 min; typed again when held there
    // already, or emptied, the field still shows what the elements hold.
    const struct
    {
        const char *text;
        qint64 held;
        const char *shown;
    } cases[] = {{"10m", 120000, "2:00.00"}, {"10m", 120000, "2:00.00"}, {"", 120000, "2:00.00"},
                 {"0.1", 1000, "1.00"},      {"0", 1000, "1.00"},        {"3", 3000, "3.00"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        typed(c.text);
        EXPECT_EQ(storedMs(made[0], LoopTime), c.held);
        EXPECT_EQ(storedMs(made[1], LoopTime), c.held);
        EXPECT_EQ(time->text(), QString::fromLatin1(c.shown));
    }
    shot(page, "preset_loop_time_typed");
}

// A white's intensity dragged on its slider, stepped from the keyboard and
// dragged out past its ends, its temperature clicked at the warm end: the
// dimmers follow while the scene plays, a drag is one step, both selected
// elements take the value, and undo gives each its own level back.
TEST_F(PresetParametersInTheWindow, AWhitesIntensityAndTemperatureByMouseAndKeys)
{
    // Named in full: the fixture's channel names hide these ids.
    madeWith(WhiteTemplate, {{{PresetTemplates::Intensity, 0}, 255}}, {{{PresetTemplates::Intensity, 0}, 51}});
    selectOnly(made[0]);
    auto *spin = editorOf<QSpinBox>(PresetTemplates::Intensity);
    auto *slider = editorOf<ColourSlider>(PresetTemplates::Intensity);
    auto *warmth = editorOf<ColourSlider>(PresetTemplates::Temperature);
    ASSERT_TRUE(spin && slider && warmth);
    // As drawn: intensity a black-to-white ramp; temperature from orange
    // through white to blue.
    const auto drawn = [](QWidget *w, double at) {
        return w->grab().toImage().pixelColor(int(at * (w->width() - 1)), w->height() / 2);
    };
    const struct
    {
        ColourSlider *slider;
        double at;
        QColor colour;
    } ramps[] = {{slider, 0.02, QColor(5, 5, 5)},          {slider, 0.25, QColor(64, 64, 64)},
                 {slider, 0.75, QColor(191, 191, 191)},    {warmth, 0.02, QColor(255, 130, 5)},
                 {warmth, 0.25, QColor(255, 192, 128)},    {warmth, 0.75, QColor(128, 192, 255)},
                 {warmth, 0.98, QColor(5, 130, 255)}};
    for (const auto &r : ramps) {
        SCOPED_TRACE(r.at);
        const QColor c = drawn(r.slider, r.at);
        EXPECT_NEAR(c.red(), r.colour.red(), 8);
        EXPECT_NEAR(c.green(), r.colour.green(), 8);
        EXPECT_NEAR(c.blue(), r.colour.blue(), 8);
    }
    EXPECT_EQ(spin->value(), 255);
    EXPECT_FLOAT_EQ(slider->level(), 1.0f);
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    holdAt(1000);
    EXPECT_NEAR(level(dimmerA.element), 100, 1.5);
    holdAt(6000);
    EXPECT_NEAR(level(dimmerA.element), 20, 1.5);

    // Both selected: the first's level shows; a drag to the middle sets
    // both, as one step.
    selectBoth();
    const int y = slider->height() / 2, middle = (slider->width() - 1) / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, y));
    for (int x = slider->width() - 1; x >= middle; x -= 9) {
        QMouseEvent move(QEvent::MouseMove, QPoint(std::max(x, middle), y), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(slider, &move);
    }
    QMouseEvent last(QEvent::MouseMove, QPoint(middle, y), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(slider, &last);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(middle, y));
    QCoreApplication::processEvents();
    const int dragged = LevelMapping::byteOfLevel(float(middle) / float(slider->width() - 1));
    EXPECT_EQ(spin->value(), dragged);
    EXPECT_EQ(stored(made[0], {PresetTemplates::Intensity, 0}).toInt(), dragged);
    EXPECT_EQ(stored(made[1], {PresetTemplates::Intensity, 0}).toInt(), dragged);
    EXPECT_EQ(steps()->count(), 1) << "a drag is one step";
    holdAt(1000);
    EXPECT_NEAR(level(dimmerA.element), dragged * 100.0 / 255, 1.5);
    holdAt(6000);
    EXPECT_NEAR(level(dimmerB.element), dragged * 100.0 / 255, 1.5);

    // Stepped past the top from the keyboard: it stops at full.
    spin->setFocus();
    for (int i = 0; i < 15; ++i)
        QTest::keyClick(spin, Qt::Key_PageUp);
    QCoreApplication::processEvents();
    EXPECT_EQ(spin->value(), 255);
    EXPECT_EQ(stored(made[1], {PresetTemplates::Intensity, 0}).toInt(), 255);
    EXPECT_FLOAT_EQ(slider->level(), 1.0f);
    holdAt(6000);
    EXPECT_NEAR(level(dimmerB.element), 100, 1.5);

    // Dragged out past the slider's dark end: off, not below.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(middle, y));
    QMouseEvent out(QEvent::MouseMove, QPoint(-40, y), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(slider, &out);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(-40, y));
    QCoreApplication::processEvents();
    EXPECT_EQ(spin->value(), 0);
    EXPECT_EQ(stored(made[1], {PresetTemplates::Intensity, 0}).toInt(), 0);
    EXPECT_FLOAT_EQ(slider->level(), 0.0f);
    holdAt(6000);
    EXPECT_NEAR(level(dimmerB.element), 0, 1.5);

    // The temperature's warm end by a click.
    QTest::mouseClick(warmth, Qt::LeftButton, {}, QPoint(0, warmth->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(made[0], {PresetTemplates::Temperature, 0}).toInt(), 0);
    EXPECT_EQ(stored(made[1], {PresetTemplates::Temperature, 0}).toInt(), 0);
    shot(page, "preset_white_edited");

    while (steps()->canUndo())
        steps()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(made[0], {PresetTemplates::Intensity, 0}).toInt(), 255);
    EXPECT_EQ(stored(made[1], {PresetTemplates::Intensity, 0}).toInt(), 51) << "each element gets its own level back";
    EXPECT_EQ(stored(made[1], {PresetTemplates::Temperature, 0}).toInt(), 128);
    EXPECT_EQ(spin->value(), 255);
    holdAt(6000);
    EXPECT_NEAR(level(dimmerB.element), 20, 1.5);
    while (steps()->canRedo())
        steps()->redo();
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(made[0], {PresetTemplates::Intensity, 0}).toInt(), 0);
    EXPECT_EQ(stored(made[1], {PresetTemplates::Temperature, 0}).toInt(), 0);

    // The cursor let go and the scene stopped, as a person does before
    // saving: a held cursor outlives the project and would hold the next.
    letGo();
    stopPlaying();
    QTemporaryDir folder;
    const ObjectId timeline = committedSavedAndOpened(folder.filePath(QStringLiteral("white.kmproj")));
    ASSERT_NE(timeline, Archive::INVALID_OBJECT);
    edited = timeline;
    for (quint32 id : made) {
        SCOPED_TRACE(id);
        EXPECT_EQ(stored(id, {PresetTemplates::Intensity, 0}).toInt(), 0);
        EXPECT_EQ(stored(id, {PresetTemplates::Temperature, 0}).toInt(), 0);
    }
}

// The painter's panel, which keeps the next element's values without
// undo steps: its colour steps follow a colour count typed there, and a
// time typed past its end shows the end, as on an element's page.
TEST_F(PresetParametersInTheWindow, ThePaintersPanelShowsWhatItsEditsMake)
{
    using namespace PresetTemplates;
    TimelineElementPainterWidget *panel = paintersPanel();
    ASSERT_NE(panel, nullptr);
    TimelineElementPainter *painter = engine()->timelineElementPainter();
    TimelineElementPainterParameters *parameters = painter->parameters();
    parameters->setPresetTemplate(qint16(engine()->presetLibrary()->indexOf(ColourSequenceChaseTemplate)));
    QCoreApplication::processEvents();
    const auto &editors = panel->editorWidget()->propertyPanel()->editors();
    ASSERT_TRUE(editors.count(ColourCount) && editors.count(Colour) && editors.count(StepTime));
    auto *count = editors.at(ColourCount)->widget()->findChild<QSpinBox *>();
    auto *chase = editors.at(Colour)->widget()->findChild<ColourChaseEditor *>();
    auto *time = editors.at(StepTime)->widget()->findChild<NaturalTimeEditWidget *>();
    ASSERT_TRUE(count && chase && time);
    ASSERT_EQ(chase->stepCount(), uint(parameters->presetPropertyValue({ColourCount, 0}).toInt()));
    const int before = steps()->count();

    for (const char *typed : {"6", "3"}) {
        SCOPED_TRACE(typed);
        count->setFocus();
        count->selectAll();
        QTest::keyClicks(count, QString::fromLatin1(typed));
        QTest::keyClick(count, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(parameters->presetPropertyValue({ColourCount, 0}).toInt(), QByteArray(typed).toInt());
        EXPECT_EQ(chase->stepCount(), QByteArray(typed).toUInt()) << "the steps follow the count";
    }
    time->setFocus();
    time->selectAll();
    QTest::keyClicks(time, QStringLiteral("1h"));
    QTest::keyClick(time, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(toMilliseconds(parameters->presetPropertyValue({StepTime, 0}), -1), 10000);
    EXPECT_EQ(time->text(), QStringLiteral("10.00"));
    EXPECT_EQ(steps()->count(), before) << "the painter's values are no edit";
    shot(panel, "preset_painter_count");
    painter->finish();
    QCoreApplication::processEvents();
}

} // namespace editing_while_simulated
