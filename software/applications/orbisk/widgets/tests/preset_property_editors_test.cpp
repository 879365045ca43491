/*
 * Checks the panel that turns a list of property descriptors into labelled editor rows, together
 * with the intensity widget used in some of those rows. An in-memory editor hands the panel its
 * descriptors and values and logs what the panel writes back, so both directions can be checked
 * apart. Descriptors travel with propertiesChanged, which rebuilds the rows, and values with
 * propertyValuesChanged, which refreshes the controls, so a test stores data first and then emits.
 * User input goes the other way, from a control to a typed value at a parameter key. The last test
 * repeats the build and refresh over the whole built-in library with the real parameter object.
 */
#include "orbisk/widgets/colour_chase_editor.h"
#include "orbisk/widgets/presets/intensity_edit_widget.h"
#include "orbisk/widgets/presets/preset_property_editors.h"
#include "orbisk/widgets/presets/preset_template_property_editor_widget.h"
#include "orbisk/widgets/scene_editor/timeline_element_painter.h"

#include "lx_gui/presets/lumek_preset_library.h"
#include "lx_gui/widgets/preset_element_editor.h"
#include "lx_gui/widgets/temperature_edit_widget.h"

#include "lx_engine/appengine/media_metadata_provider.h"

#include "tarnix_core/util/chrono_meta_type.h"
#include "tarnix_widgets/colour_slider.h"
#include "tarnix_widgets/input/natural_time_edit_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace PresetPanelTests {
using namespace PresetTemplates;

namespace {

// A preset editor that keeps values per key and records every write.
class RecordingEditor : public AbstractEditor
{
public:
    void setPresetTemplate(PresetTemplateId) override {}
    QVariant presetPropertyValue(ParameterKey key) const override
    {
        // A key that was never stored gives an invalid QVariant, which differs from a stored zero:
        // the colour count test expects one step for the former and none for the latter.
        const auto it = values.find({key.id, key.index});
        return it == values.end() ? QVariant() : it->second;
    }
    void setPresetPropertyValue(ParameterKey key, const QVariant &value) override
    {
        // The log keeps every write in order, even when the same key is written twice, while the
        // map holds just the latest value. No signal is emitted here, so a write by the panel does
        // not set off a refresh.
        writes.push_back({key, value});
        values[{key.id, key.index}] = value;
    }
    std::vector<Property> presetProperties() const override { return m_properties; }
    void randomisePreset() override {}
    void resetPresetToDefaults() override {}

    // Replaces the whole list and announces it. The panel has to be connected by then, so the
    // tests construct it before calling this, and they look at the rows straight after the call.
    void describe(std::vector<Property> properties)
    {
        m_properties = std::move(properties);
        emit propertiesChanged();
    }
    // Stores a value behind the panel's back: it neither logs a write nor emits a signal. That is
    // why an empty log proves the panel wrote nothing, and why tests emit propertyValuesChanged
    // themselves to have the value shown.
    void set(PropertyId id, quint16 index, QVariant value) { values[{id, index}] = std::move(value); }

    std::map<std::pair<PropertyId, quint16>, QVariant> values;
    std::vector<std::pair<ParameterKey, QVariant>> writes;
};

// Finds the real control inside the editor registered for an id. findChild() searches below the
// widget and not the widget itself, and gives null when no child has type T; callers use the
// result unchecked, so T must fit the descriptor's kind.
template <class T> T *inner(PresetTemplatePropertyEditorWidget &panel, PropertyId id)
{
    return panel.editors().at(id)->widget()->findChild<T *>();
}

// The numbers are picked to tell mistakes apart. The options of Style carry the values 3 and 7 but
// sit at rows 0 and 1, so mixing up value and row shows, and the ranges of Scale, LoopTime and
// Count all start above zero, so clamping shows.
std::vector<Property> everyKind()
{
    return {
        BooleanProperty{ReflectHorizontally},
        ColourProperty{Colour, 1},
        ColourTemperatureProperty{Temperature},
        DiscreteProperty{Style, {{3, "Smooth"}, {7, "Sharp"}}},
        FloatingPointProperty{Scale, 0.5, 4.0, 0.25, 2},
        IntensityProperty{Intensity},
        TimeProperty{LoopTime, 100, 60000},
        UnsignedIntegerProperty{Count, 1, 50, false},
    };
}

QString outputPath(const char *name)
{
    return QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QString::fromLatin1(name));
}

} // namespace

TEST(PresetPropertyPanel, OneLabelAndEditorPerDescriptorPlacedBesideOrAbove)
{
    registerMetaTypes();
    RecordingEditor editor;
    PresetTemplatePropertyEditorWidget panel(&editor);
    std::vector<Property> properties = everyKind();
    // Id 30 has no label text, yet it must still get a label widget, an empty one, so that the
    // grid keeps two items per descriptor.
    properties.push_back(BooleanProperty{30});
    editor.describe(properties);

    struct Row
    {
        PropertyId id;
        const char *label;
        bool above;
    };
    const Row rows[] = {{ReflectHorizontally, "Reflect horizontally", false}, {Colour, "Colour", true},
                        {Temperature, "Temperature", true},  {Style, "Style", false},
                        {Scale, "Scale", false},             {Intensity, "Intensity", true},
                        {LoopTime, "Loop time", false},      {Count, "Count", false},
                        {30, "", false}};
    QGridLayout *grid = panel.grid();
    int r = 0;
    // Walks the grid with r as the label's row. A label above its editor uses two rows: the first
    // label is at row 0, Colour has its label at 1 and editor at 2, Temperature 3 and 4, Style is
    // at 5, and id 30 ends at row 11.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        auto *label = qobject_cast<QLabel *>(grid->itemAtPosition(r, 0)->widget());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromLatin1(row.label));
        int gr, gc, rs, cs;
        grid->getItemPosition(grid->indexOf(label), &gr, &gc, &rs, &cs);
        // A label above its editor spans both columns; one beside it leaves column 1 to the
        // editor.
        EXPECT_EQ(cs, row.above ? 2 : 1);
        EXPECT_EQ(label->alignment(), (row.above ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        QWidget *editorWidget = panel.editors().at(row.id)->widget();
        const int er = row.above ? r + 1 : r, ec = row.above ? 0 : 1;
        EXPECT_EQ(grid->itemAtPosition(er, ec)->widget(), editorWidget);
        EXPECT_EQ(editorWidget->parent(), &panel);
        r += row.above ? 2 : 1;
    }
    EXPECT_EQ(grid->count(), 2 * int(std::size(rows)));

    // A new list drops every row of the old one.
    QPointer<QWidget> oldEditor = panel.editors().at(Colour)->widget();
    QPointer<QWidget> oldLabel = grid->itemAtPosition(0, 0)->widget();
    editor.describe({IntensityProperty{Intensity}});
    // Objects released with deleteLater() go only when their deferred delete event is delivered,
    // and no event loop runs here. Without this flush the QPointers below could still point at
    // live widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldEditor.isNull());
    EXPECT_TRUE(oldLabel.isNull());
    EXPECT_EQ(grid->count(), 2);
    EXPECT_EQ(panel.editors().size(), 1u);
    // Looks at direct children only, so labels that an editor holds inside itself do not count.
    EXPECT_EQ(panel.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

// Setting a control from code makes many Qt widgets emit the same change signal as a user's edit,
// so a refresh could echo each value back to the preset. The empty log at the end rules that out.
TEST(PresetPropertyPanel, RefreshShowsEachValueAndNeverWritesBack)
{
    registerMetaTypes();
    RecordingEditor editor;
    PresetTemplatePropertyEditorWidget panel(&editor);
    editor.set(Scale, 0, 2.5);
    editor.set(Count, 0, 12u);
    editor.describe(everyKind());
    // The numeric spin boxes read their value while they are built.
    EXPECT_DOUBLE_EQ(inner<QDoubleSpinBox>(panel, Scale)->value(), 2.5);
    EXPECT_EQ(inner<QSpinBox>(panel, Count)->value(), 12);

    RGBData red;
    red.red = 255;
    red.mask = RGBData::All;
    editor.set(ReflectHorizontally, 0, true);
    // Three steps cover three cases: step 0 holds a real colour, step 1 a value of the wrong type,
    // and step 2 no value at all. The last two must both come out as a default RGBData.
    editor.set(ColourCount, 0, 3);
    editor.set(Colour, 0, QVariant::fromValue(red));
    editor.set(Colour, 1, QStringLiteral("not a colour"));
    editor.set(Temperature, 0, 40);
    editor.set(Style, 0, 7u);
    editor.set(Intensity, 0, 200);
    editor.set(LoopTime, 0, fromMilliseconds(std::chrono::milliseconds(1500)));
    editor.set(Count, 0, 20u);
    emit editor.propertyValuesChanged();

    EXPECT_TRUE(inner<QCheckBox>(panel, ReflectHorizontally)->isChecked());
    auto *chase = inner<ColourChaseEditor>(panel, Colour);
    ASSERT_EQ(chase->stepCount(), 3u);
    EXPECT_EQ(chase->stepColour(0), red);
    EXPECT_EQ(chase->stepColour(1), RGBData()) << "a value that is no colour takes the default";
    EXPECT_EQ(chase->stepColour(1).packed(), RGBData::unpacked(0x1880FF000000ull).packed());
    EXPECT_EQ(chase->stepColour(2), RGBData());
    EXPECT_FALSE(chase->temperatureEnabled == false) << "flag bit 0 set";
    EXPECT_EQ(inner<TemperatureEditWidget>(panel, Temperature)->value(), 40);
    // The stored 7 is the value of the second option, so row 1 is expected.
    EXPECT_EQ(inner<QComboBox>(panel, Style)->currentIndex(), 1);
    EXPECT_EQ(inner<IntensityEditWidget>(panel, Intensity)->value(), 200);
    EXPECT_EQ(inner<NaturalTimeEditWidget>(panel, LoopTime)->time(), 1500);
    EXPECT_EQ(inner<QSpinBox>(panel, Count)->value(), 20);
    EXPECT_TRUE(editor.writes.empty());
}

TEST(PresetPropertyPanel, ColourStepsFollowTheColourCount)
{
    registerMetaTypes();
    const struct
    {
        const char *name;
        QVariant count;
        unsigned steps;
    } cases[] = {
        {"no count parameter", QVariant(), 1},
        {"zero", 0, 0},
        {"four", 4u, 4},
        {"negative", -2, 0},
        {"not a number", QStringLiteral("many"), 0},
        {"beyond the index range", 1000000, 0xFFFF},
    };
    // Each case gets a new editor and panel, so no step count carries over. A negative count gives
    // 0 steps, and 1000000 is cut to 0xFFFF, since a step's index in the parameter key is a
    // quint16.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingEditor editor;
        PresetTemplatePropertyEditorWidget panel(&editor);
        // The count is read at (2, 0) whatever the colour editor's own id.
        editor.describe({ColourProperty{Width, 0}});
        // An invalid count is left out instead of stored, so the lookup finds no entry at all.
        if (c.count.isValid())
            editor.set(ColourCount, 0, c.count);
        emit editor.propertyValuesChanged();
        auto *chase = inner<ColourChaseEditor>(panel, Width);
        EXPECT_EQ(chase->stepCount(), c.steps);
        // The descriptor here has 0 as its second argument where everyKind() has 1, and that
        // argument is what turns the temperature option on.
        EXPECT_FALSE(chase->temperatureEnabled);
        EXPECT_TRUE(editor.writes.empty());
    }
}

TEST(PresetPropertyPanel, ValuesOfTheWrongTypeShowTheFallbacks)
{
    registerMetaTypes();
    RecordingEditor editor;
    PresetTemplatePropertyEditorWidget panel(&editor);
    // Text is stored at index 0 of every id, which none of the kinds can use. LoopTime is then
    // overwritten with a bare 64-bit integer, which is not the duration type its editor writes.
    for (const Property &p : everyKind())
        editor.set(propertyIdOf(p), 0, QStringLiteral("junk"));
    editor.set(LoopTime, 0, QVariant::fromValue(std::numeric_limits<qint64>::max()));
    editor.describe(everyKind());
    emit editor.propertyValuesChanged();
    EXPECT_FALSE(inner<QCheckBox>(panel, ReflectHorizontally)->isChecked());
    EXPECT_EQ(inner<QComboBox>(panel, Style)->currentIndex(), -1);
    EXPECT_EQ(inner<TemperatureEditWidget>(panel, Temperature)->value(), 0);
    EXPECT_EQ(inner<IntensityEditWidget>(panel, Intensity)->value(), 0);
    EXPECT_DOUBLE_EQ(inner<QDoubleSpinBox>(panel, Scale)->value(), 0.5) << "0 clamped into the range";
    // The range of Count is 1 to 50, so the fallback shows as its lower bound.
    EXPECT_EQ(inner<QSpinBox>(panel, Count)->value(), 1);
    EXPECT_EQ(inner<NaturalTimeEditWidget>(panel, LoopTime)->time(), NaturalTimeEditWidget::NoTime);

    // A discrete value no option has selects nothing and writes nothing.
    editor.set(Style, 0, 5u);
    emit editor.propertyValuesChanged();
    EXPECT_EQ(inner<QComboBox>(panel, Style)->currentIndex(), -1);
    EXPECT_TRUE(editor.writes.empty());
}

// Editors are looked up by id, so of two descriptors with one id a single entry remains, while
// both rows stay in the grid: two labels and two editors make four items. A refresh goes through
// the lookup and reaches one of them.
TEST(PresetPropertyPanel, DuplicateIdsKeepBothRowsAndRefreshOnlyTheLater)
{
    registerMetaTypes();
    RecordingEditor editor;
    PresetTemplatePropertyEditorWidget panel(&editor);
    editor.describe({IntensityProperty{Strength}, IntensityProperty{Strength}});
    editor.set(Strength, 0, 99);
    emit editor.propertyValuesChanged();
    const auto widgets = panel.findChildren<IntensityEditWidget *>();
    ASSERT_EQ(widgets.size(), 2);
    EXPECT_EQ(panel.grid()->count(), 4);
    EXPECT_EQ(panel.editors().size(), 1u);
    int refreshed = 0;
    // Adds 1 for each widget that shows 99, whichever row it is in; the check on the registered
    // editor below ties the refreshed widget to the lookup.
    for (IntensityEditWidget *w : widgets)
        refreshed += w->value() == 99;
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(panel.editors().at(Strength)->widget()->findChild<IntensityEditWidget *>()->value(), 99);
}

TEST(PresetPropertyPanel, UserChangesWriteTypedValuesAtTheirKeys)
{
    registerMetaTypes();
    RecordingEditor editor;
    PresetTemplatePropertyEditorWidget panel(&editor);
    editor.describe(everyKind());
    // Focus and key events for the time field need a window that is really on screen.
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    // Returns a copy of the latest write. back() is undefined on an empty vector, so the size is
    // asserted after the first click before this is called.
    auto last = [&]() { return editor.writes.back(); };
    inner<QCheckBox>(panel, ReflectHorizontally)->click();
    ASSERT_EQ(editor.writes.size(), 1u);
    EXPECT_EQ(last().first, (ParameterKey{ReflectHorizontally, 0}));
    EXPECT_EQ(last().second, QVariant(true));

    RGBData blue;
    blue.blue = 255;
    blue.mask = RGBData::All;
    // The step number given by the signal becomes the index of the key, so a change to step 1 has
    // to land at (Colour, 1).
    emit inner<ColourChaseEditor>(panel, Colour)->colourChanged(1, blue);
    EXPECT_EQ(last().first, (ParameterKey{Colour, 1}));
    EXPECT_EQ(last().second.userType(), qMetaTypeId<RGBData>());
    EXPECT_EQ(last().second.value<RGBData>(), blue);

    auto *combo = inner<QComboBox>(panel, Style);
    // QComboBox emits activated() for user choices and not for setCurrentIndex(), so the signal is
    // raised by hand. Row 1 must be translated to its option value 7 before it is written.
    emit combo->activated(1);
    EXPECT_EQ(last().first, (ParameterKey{Style, 0}));
    EXPECT_EQ(last().second.userType(), int(QMetaType::UInt));
    EXPECT_EQ(last().second.toUInt(), 7u);

    inner<QDoubleSpinBox>(panel, Scale)->setValue(1.25);
    EXPECT_EQ(last().first, (ParameterKey{Scale, 0}));
    EXPECT_EQ(last().second, QVariant(1.25));

    inner<QSpinBox>(panel, Count)->setValue(9);
    // QSpinBox works with int, but the count has to be stored as unsigned. QVariant would convert
    // quietly on reading, so the type is compared as well as the number.
    EXPECT_EQ(last().second.userType(), int(QMetaType::UInt));
    EXPECT_EQ(last().second.toUInt(), 9u);

    auto *intensity = inner<IntensityEditWidget>(panel, Intensity);
    intensity->spinBox()->setValue(77);
    EXPECT_EQ(last().first, (ParameterKey{Intensity, 0}));
    EXPECT_EQ(last().second.userType(), int(QMetaType::Int));
    EXPECT_EQ(last().second.toInt(), 77);

    inner<TemperatureEditWidget>(panel, Temperature)->spinBox()->setValue(33);
    EXPECT_EQ(last().first, (ParameterKey{Temperature, 0}));
    EXPECT_EQ(last().second.toInt(), 33);

    // Time: typed, clamped into [100, 60000]; an empty field writes the maximum.
    auto *time = inner<NaturalTimeEditWidget>(panel, LoopTime);
    const struct
    {
        const char *text;
        qint64 written;
    } times[] = {{"", 60000}, {"0.05", 100}, {"2", 2000}, {"90", 60000}};
    // A plain number is read as seconds: "0.05" is 50 ms and is raised to 100, "2" is 2000 ms, and
    // "90" is 90000 ms and is cut to 60000.
    for (const auto &t : times) {
        SCOPED_TRACE(t.text);
        time->setFocus();
        // Selecting all and deleting removes the text of the case before, so the typed text stands
        // alone; for the empty case nothing is typed after it.
        time->selectAll();
        QTest::keyClick(time, Qt::Key_Backspace);
        QTest::keyClicks(time, QString::fromLatin1(t.text));
        // Counted after typing, so the write that is required has to come from the Return key.
        const size_t before = editor.writes.size();
        QTest::keyClick(time, Qt::Key_Return);
        ASSERT_GT(editor.writes.size(), before);
        EXPECT_EQ(last().first, (ParameterKey{LoopTime, 0}));
        EXPECT_EQ(last().second.userType(), qMetaTypeId<std::chrono::milliseconds>());
        EXPECT_EQ(toMilliseconds(last().second, -1), t.written);
    }

    // Showing the written values again writes nothing.
    const size_t count = editor.writes.size();
    emit editor.propertyValuesChanged();
    EXPECT_EQ(editor.writes.size(), count);
}

TEST(IntensityEditWidgetTest, SpinBoxAndSliderStayInStep)
{
    IntensityEditWidget w;
    EXPECT_EQ(w.spinBox()->objectName(), QStringLiteral("intensitySpinBox"));
    EXPECT_EQ(w.slider()->objectName(), QStringLiteral("intensitySlider"));
    EXPECT_EQ(w.spinBox()->maximum(), 255);
    EXPECT_EQ(w.focusProxy(), w.spinBox());
    QSignalSpy changed(&w, &IntensityEditWidget::valueChanged);

    // A level becomes a value by rounding level * 255 to the nearest integer: 0.498 gives 126.99
    // and so 127, and 0.5 gives 127.5 and so 128. Cutting off the fraction would give 126 and 127.
    const struct
    {
        float level;
        int value;
    } levels[] = {{1.0f, 255}, {0.498f, 127}, {0.5f, 128}, {0.0f, 0}};
    for (const auto &c : levels) {
        SCOPED_TRACE(c.value);
        changed.clear();
        // One slider move must yield exactly one valueChanged, although the spin box is updated on
        // the way and has a change signal of its own.
        emit w.slider()->levelChanged(c.level);
        EXPECT_EQ(w.spinBox()->value(), c.value);
        EXPECT_EQ(w.value(), c.value);
        ASSERT_EQ(changed.size(), 1);
    }
    w.spinBox()->setValue(51);
    ASSERT_GE(changed.size(), 1);
    EXPECT_EQ(changed.last().at(0).value<quint16>(), 51);
    // 51 / 255 is 0.2.
    EXPECT_FLOAT_EQ(w.slider()->level(), 0.2f);

    changed.clear();
    // 256 is one past the largest intensity and stands for no value: the spin box text goes blank
    // and the slider takes level -1. Setting it twice and then going back to 64 must work without
    // a signal.
    w.setValue(256);
    EXPECT_TRUE(w.spinBox()->text().isEmpty());
    EXPECT_EQ(w.slider()->level(), -1.0f);
    w.setValue(256);
    w.setValue(64);
    EXPECT_EQ(w.spinBox()->value(), 64);
    EXPECT_FLOAT_EQ(w.slider()->level(), 64 / 255.0f);
    EXPECT_EQ(changed.size(), 0) << "showing a value signals nothing";
}

TEST(PresetPropertyPanel, EveryBuiltInTemplateBuildsAndRefreshesOnTheRealLibrary)
{
    registerMetaTypes();
    MediaMetaDataProvider media;
    LumekPresetLibrary library(media);
    QMap<QUuid, quint16> indexes;
    // The map's size is read before the insert, so the entries are numbered 0, 1, 2 and so on
    // without gaps. The loop below relies on this when it uses i as a template id.
    for (const Library::Entry &e : library.entries())
        indexes.insert(e.uuid, quint16(indexes.size()));
    library.assignIndices(indexes);
    ASSERT_GT(indexes.size(), 10);

    // The library, the parameters and the panel are declared in this order because each uses the
    // one before it and locals are destroyed in reverse.
    TimelineElementPainterParameters parameters(&library);
    PresetTemplatePropertyEditorWidget panel(&parameters);
    panel.resize(320, 600);
    int pictures = 0;
    for (int i = 0; i < indexes.size(); ++i) {
        parameters.setPresetTemplate(PresetTemplateId(i));
        const std::vector<Property> properties = parameters.properties();
        SCOPED_TRACE(i);
        // Keyed by id, so repeated ids collapse just as they do in the panel's editors, while the
        // grid is compared with the full number of descriptors.
        std::map<PropertyId, int> ids;
        int labelsAbove = 0;
        for (const Property &p : properties) {
            ids[propertyIdOf(p)] = kindOf(p);
            // Kinds 1, 2 and 5 are counted as those with the label above the editor, which take a
            // second grid row.
            labelsAbove += kindOf(p) == 1 || kindOf(p) == 2 || kindOf(p) == 5;
        }
        EXPECT_EQ(panel.editors().size(), ids.size());
        EXPECT_EQ(panel.grid()->count(), 2 * int(properties.size()));
        // A lower bound and not an exact number, because QGridLayout does not give up rows when
        // their items are removed, and the panel is reused for every template.
        EXPECT_EQ(panel.grid()->rowCount() >= int(properties.size()) + labelsAbove, true);
        // A copy by value, so it keeps the state from before the refresh.
        const ContentParameters before = parameters.block();
        emit parameters.propertyValuesChanged();
        EXPECT_TRUE(parameters.block() == before) << "a refresh writes nothing back";
        // Three pictures with labels beside and above.
        if (pictures < 3 && labelsAbove > 0 && properties.size() - labelsAbove > 0) {
            // Names the files with 0, 1 and 2. The result of save() is not looked at, so a picture
            // that cannot be written does not fail the test.
            panel.grab().save(outputPath(("preset_panel_" + std::to_string(pictures++) + ".png").c_str()));
        }
    }
    EXPECT_EQ(pictures, 3);
}

} // namespace PresetPanelTests
