// The one-property editors of tag sets and tags on real preset tag sets of
// a project: each finished edit is one command in the application's undo
// manager, mergeable edits fold into one step, loading pushes nothing and
// without an undo manager nothing changes.
#include "engine_edit_steps.h"
#include "tag_set_fixtures.h"

#include "orbisk/helpers/configure_tags/form_component.h"
#include "orbisk/widgets/switch_control.h"

#include "lx_gui/operations/schedule_builder.h"
#include "lx_gui/operations/tag_set_builder.h"
#include "lx_gui/widgets/user_number_spin_box.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include "lumek_style/lumek_style.h"

#include "tarnix_widgets/input/natural_time_edit_widget.h"
#include "tarnix_widgets/shrink_wrapped_views.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QUndoStack>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Drives the one-property editors against tag sets committed to a new project, with the engine's
// undo manager behind them. A test makes a set, places a component bound to its id, loads it with
// setValue or refresh, and then acts on the component's control as a user would. The result is
// read back from two sides: the stored object, and the count and text of the project's undo stack.
// Placing has to come before an edit, because the builder is what hands the component its undo
// manager. Step counts are compared with a count taken just before the edit.
class FormComponents : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        // If no project opens, the fatal failure ends SetUp here and the test body is skipped.
        // TearDown still runs, and resetting the null form is then harmless.
        ASSERT_TRUE(app.newProject());
        form = std::make_unique<QWidget>();
        formLayout = new QVBoxLayout(form.get());
    }
    void TearDown() override
    {
        // The form goes first, so no widget left in it outlasts the project it was bound to.
        form.reset();
        ShellTest::closeProjectUnsaved();
    }

    Archive::ObjectId makeSet(quint8 kind) { return ShellTest::committedTagSet(kind, nullptr); }
    // Placed through a grid builder into the test's form, bound to the object.
    template <class Component> Component &place(Component &component, Archive::ObjectId id)
    {
        // The component gets its undo manager through this builder; one laid out by hand has none
        // and cannot change anything.
        FormBuilder builder(FormBuilder::Grid, engine()->undoManager());
        builder.add(component);
        formLayout->addLayout(builder.takeLayout());
        // Binding the id is all that happens here. The caller loads the value itself, with
        // setValue or refresh.
        component.objectId = id;
        return component;
    }
    template <class T> Archive::ObjectPtr<T> object(Archive::ObjectId id) const
    {
        // Looked up again on each call, so an expectation after an edit asks the database rather
        // than a pointer fetched before it.
        return Archive::getObject<T>(id, 0);
    }
    QUndoStack *stack() const { return engine()->undoManager()->projectStack(); }
    // QUndoStack counts undone commands too, until a new push drops them, so undo() alone does not
    // lower this number.
    int steps() const { return stack()->count(); }
    // The text of the command the next undo would take back, which after an edit is that edit's
    // own step.
    QString lastText() const { return stack()->undoText(); }

    std::unique_ptr<QWidget> form;
    // Owned by the form and deleted with it.
    QVBoxLayout *formLayout = nullptr;
};

// The durations: what the editor gives in milliseconds becomes the stored
// unit, truncated; each is one step with its undo text.
TEST_F(FormComponents, DurationsAreStoredInTheirOwnUnits)
{
    const Archive::ObjectId custom = makeSet(TagSet::Custom);
    const Archive::ObjectId emergency = makeSet(TagSet::Emergency);
    ASSERT_NE(custom, Archive::INVALID_OBJECT);
    ASSERT_NE(emergency, Archive::INVALID_OBJECT);

    FadeTimeComponent fade;
    TimeoutComponent timeout;
    EnteringEmergencyFadeTimeComponent entering;
    ExitingEmergencyFadeTimeComponent exiting;
    // The same kind of input lands in different units. 1234 ms becomes 123 hundredths and 2900 ms
    // becomes 2 whole seconds. The entering fade is cut to whole seconds first and then stored in
    // hundredths, so 2900 ms gives 200 and not 290.
    const struct
    {
        EditTimeComponent *component;
        Archive::ObjectId set;
        int typed;
        int decimals;
        // A getter rather than a value, because the field must be read after the edit and each row
        // reads a different field or object type.
        std::function<quint32()> stored;
        quint32 expected;
        const char *undoText;
    } cases[] = {
        {&fade, custom, 1234, 2, [&] { return object<TagSet>(custom)->fadeTime; }, 123,
         "Set fade time when the active tag changes"},
        {&timeout, custom, 2900, 0, [&] { return object<TagSet>(custom)->timeout; }, 2, "Set tag timeout"},
        {&entering, emergency, 2900, 0, [&] { return object<TagSet>(emergency)->fadeTime; }, 200,
         "Set entered emergency fade time"},
        {&exiting, emergency, 2900, 0, [&] { return object<EmergencyTagSet>(emergency)->exitFadeTime; }, 2,
         "Set exit emergency fade time"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.undoText);
        place(*c.component, c.set);
        // Two decimals go with the fade kept in hundredths; the editors that cut to whole seconds
        // show none.
        EXPECT_EQ(c.component->control()->decimals(), c.decimals);
        const int before = steps();
        c.component->setValue(0);
        EXPECT_EQ(steps(), before) << "loading pushes nothing";
        // The signal is emitted by hand without changing what the control shows, so the new time
        // reaches the component as the signal's argument.
        emit c.component->control()->timeChanged(c.typed);
        QCoreApplication::processEvents();
        EXPECT_EQ(c.stored(), c.expected);
        // Neighbouring rows edit the same set one after the other, so this also shows that edits
        // of different properties are not folded together.
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(lastText().toStdString(), c.undoText);
        // The same value again makes no second step.
        emit c.component->control()->timeChanged(c.typed);
        // The count stays the same whether the repeat is dropped or merged into the step before
        // it.
        EXPECT_EQ(steps(), before + 1);
    }
    // No retranslateUi call is made here: placing through the builder already leaves the caption
    // filled in.
    EXPECT_EQ(fade.captionLabel()->text(), "Fade time for lighting changes when the active tag changes");
    EXPECT_EQ(exiting.captionLabel()->text(), "Fade time when exiting emergency");
}

// Spinning 5 to 8 minutes is three pushes folded into one step of 480 s.
TEST_F(FormComponents, TheOccupancySpinMergesIntoOneStep)
{
    const Archive::ObjectId occupancy = makeSet(TagSet::Occupancy);
    ASSERT_NE(occupancy, Archive::INVALID_OBJECT);
    OccupancyTimeoutComponent minutes;
    place(minutes, occupancy);
    EXPECT_EQ(minutes.control()->minimum(), 1);
    EXPECT_EQ(minutes.control()->maximum(), 60);
    EXPECT_EQ(minutes.control()->suffix(), "mins");
    const int before = steps();
    // The editor works in minutes while the set stores seconds.
    minutes.setValue(5);
    EXPECT_EQ(steps(), before);
    // The box goes 5, 6, 7, 8, so the pushes carry 360, 420 and 480 seconds, and the merged step
    // keeps the last.
    for (int i = 0; i < 3; ++i)
        minutes.control()->stepUp();
    EXPECT_EQ(object<TagSet>(occupancy)->timeout, 480u);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastText(), "Set occupancy timeout");
    // One undo takes back the whole spin, since the three pushes share a step.
    undo();
    EXPECT_NE(object<TagSet>(occupancy)->timeout, 480u);
}

// The yes/no questions, the recall type stored as the inverse of the
// answer, and a component with no undo manager that changes nothing.
TEST_F(FormComponents, QuestionsCommitOnEveryToggle)
{
    const Archive::ObjectId occupancy = makeSet(TagSet::Occupancy);
    ResetAllLightingLevelsComponent reset;
    BlinkWarningQuestionComponent blink;
    EnableComponent enable;
    place(reset, occupancy);
    place(blink, occupancy);
    place(enable, occupancy);
    EXPECT_EQ(reset.captionLabel()->text(), "Reset all lighting levels when the active tag changes?");
    EXPECT_EQ(enable.captionLabel()->text(), "Enable tag set?");

    // Loaded as true first, so that unchecking the switch is a real change.
    reset.setValue(true);
    reset.control()->setChecked(false);
    // Answering no is stored as 1, and answering yes as 0.
    EXPECT_EQ(object<TagSet>(occupancy)->sceneRecallType, 1);
    EXPECT_EQ(lastText(), "Set scene recall behaviour");
    reset.control()->setChecked(true);
    EXPECT_EQ(object<TagSet>(occupancy)->sceneRecallType, 0);

    blink.setValue(true);
    blink.control()->setChecked(false);
    EXPECT_FALSE(object<OccupancyTagSet>(occupancy)->blinkWarning);
    EXPECT_EQ(lastText(), "Set occupancy blink warning");

    enable.setValue(true);
    enable.control()->setChecked(false);
    EXPECT_FALSE(object<TagSet>(occupancy)->enabled);
    EXPECT_EQ(lastText(), "Disable Tags");

    // Unplaced through a builder: no undo manager, nothing changes.
    AllowScheduleEditsComponent loose;
    QGridLayout grid;
    loose.addToGrid(&grid);
    // Done by hand, as no builder lays this component out.
    loose.retranslateUi();
    loose.objectId = occupancy;
    // The switch is set to the opposite of the stored flag, so a write that slipped through would
    // show whatever the set's default is.
    const bool allowed = object<TagSet>(occupancy)->allowScheduleEdits;
    const int before = steps();
    loose.control()->setChecked(!allowed);
    EXPECT_EQ(object<TagSet>(occupancy)->allowScheduleEdits, allowed);
    EXPECT_EQ(steps(), before);
    // Without an undo manager the push reports false, even for a null command.
    EXPECT_FALSE(loose.pushCommand(nullptr));
    EXPECT_FALSE(loose.messageText()->isVisibleTo(loose.messageText()->parentWidget()));
    // The colour is compared only when the application runs with this style; under another one the
    // cast gives null and the check is skipped.
    if (const auto *style = qobject_cast<const LumekStyle *>(QApplication::style())) {
        EXPECT_EQ(loose.messageText()->palette().color(QPalette::Inactive, QPalette::WindowText),
                  style->palette().colour(LumekStyle::Negative));
    }
}

// Names and the description: no step for an unchanged text or for leaving
// the description untouched; a line break in a name becomes a space.
TEST_F(FormComponents, NamesAndDescriptionsStepOnlyOnChanges)
{
    const Archive::ObjectId custom = makeSet(TagSet::Custom);
    const auto set = object<TagSet>(custom);
    // Guards the front() below, which is undefined on an empty list.
    ASSERT_TRUE(set && !set->tagIds.empty());
    const Archive::ObjectId tag = set->tagIds.front();

    TagSetNameComponent setName;
    TagNameComponent tagName;
    DescriptionComponent description;
    place(setName, custom);
    place(tagName, tag);
    place(description, custom);

    int before = steps();
    setName.setValue(set->id.name());
    // This signal can arrive with the text unchanged, as when a user only passes through the
    // field, so the component has to compare before it pushes.
    emit setName.control()->editingFinished();
    EXPECT_EQ(steps(), before) << "an unchanged name makes no step";
    setName.control()->setText(QStringLiteral("Lobby"));
    emit setName.control()->editingFinished();
    EXPECT_EQ(object<TagSet>(custom)->id.name(), "Lobby");
    EXPECT_EQ(lastText(), "Set tags name");

    before = steps();
    tagName.control()->setText(QStringLiteral("Late\nshow"));
    emit tagName.control()->editingFinished();
    EXPECT_EQ(object<Tag>(tag)->id.name(), "Late show");
    EXPECT_EQ(lastText(), "Set tag name");
    EXPECT_EQ(steps(), before + 1);
    tagName.control()->setText(QStringLiteral("Late show"));
    emit tagName.control()->editingFinished();
    EXPECT_EQ(steps(), before + 1) << "the stored name again makes no step";

    // A name edit of a deleted object does nothing.
    tagName.objectId = 199;
    // The component is still placed and keeps its undo manager; only the lookup of id 199 finds no
    // tag.
    tagName.control()->setText(QStringLiteral("Gone"));
    emit tagName.control()->editingFinished();
    EXPECT_EQ(steps(), before + 1);

    before = steps();
    description.setValue(object<CustomTagSet>(custom)->description);
    // The description is committed when its editor loses focus, not on editingFinished. Sending
    // the event directly avoids needing a shown, focused window, and sendEvent leaves ownership
    // here, so the same event serves twice.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(description.control(), &out);
    EXPECT_EQ(steps(), before) << "an untouched description makes no step";
    description.control()->setPlainText(QStringLiteral("For the atrium"));
    QCoreApplication::sendEvent(description.control(), &out);
    EXPECT_EQ(object<CustomTagSet>(custom)->description, "For the atrium");
    EXPECT_EQ(lastText(), "Set tag description");
    EXPECT_EQ(description.control()->placeholderText(), "Enter description");
}

// A number another tag of the set holds is refused and the box goes back
// to the tag's own.
TEST_F(FormComponents, ATakenTagNumberIsPutBack)
{
    const Archive::ObjectId custom = makeSet(TagSet::Custom);
    const auto set = object<TagSet>(custom);
    // The clash needs a second tag whose number can be asked for.
    ASSERT_GE(set->tagIds.size(), 2u);
    const Archive::ObjectId first = set->tagIds[0], second = set->tagIds[1];
    const quint32 own = object<Tag>(first)->id.number();
    const quint32 taken = object<Tag>(second)->id.number();
    TagNumberComponent number;
    place(number, first);
    // Array and scope say which numbers count as taken: those of tags within this set. Both are
    // set before the first edit.
    number.setNumberArray(Tag::ARRAY_ID);
    number.setNumberScope(custom);
    number.setValue(own);
    EXPECT_EQ(number.captionLabel()->text(), "Number");
    const int before = steps();
    number.control()->setValue(int(taken));
    emit number.control()->editingFinished();
    EXPECT_EQ(object<Tag>(first)->id.number(), own);
    EXPECT_EQ(steps(), before);
    // The refusal also resets the box, so it does not go on showing a number that was never
    // stored.
    EXPECT_EQ(number.control()->value(), int(own));

    // This half needs a number that no tag of the set holds; a clash here would be refused like
    // the one above.
    number.control()->setValue(int(own + 50));
    emit number.control()->editingFinished();
    EXPECT_EQ(object<Tag>(first)->id.number(), own + 50);
    EXPECT_EQ(lastText(), "Set Tag Number");
}

// The event lists by mode, the stack page by the tag's kind, and the time
// identifier the component gives.
TEST_F(FormComponents, TheStartTimeChoiceFollowsItsModeAndTheTag)
{
    // Collects the entries in list order, so the comparisons below check the order as well as the
    // choice.
    auto items = [](const AstroOrActualTimeComponent &c) {
        QStringList texts;
        for (int i = 0; i < c.eventList()->count(); ++i)
            texts << c.eventList()->itemText(i);
        return texts;
    };
    // Mode 0 offers both halves of the day, 1 the morning events and 2 the evening ones. A mode
    // outside these, such as 7, leaves only the fixed time, which leads each list.
    const struct
    {
        int mode;
        QStringList texts;
    } modes[] = {
        {0,
         {"Fixed time", "Nautical dawn", "Civil dawn", "Sunrise", "Sunset", "Civil dusk", "Nautical dusk"}},
        {1, {"Fixed time", "Nautical dawn", "Civil dawn", "Sunrise"}},
        {2, {"Fixed time", "Sunset", "Civil dusk", "Nautical dusk"}},
        {7, {"Fixed time"}},
    };
    for (const auto &m : modes) {
        AstroOrActualTimeComponent component(m.mode);
        QGridLayout grid;
        component.addToGrid(&grid);
        component.retranslateUi();
        EXPECT_EQ(items(component), m.texts) << m.mode;
        EXPECT_EQ(component.offsetBox()->minimum(), -60);
        EXPECT_EQ(component.offsetBox()->maximum(), 60);
        EXPECT_EQ(component.offsetBox()->suffix(), "min");
        EXPECT_EQ(component.captionLabel()->text(), "Start time");
    }

    const Archive::ObjectId rhythm = makeSet(TagSet::TwentyFourHourRhythm);
    const auto set = object<TagSet>(rhythm);
    ASSERT_TRUE(set && !set->tagIds.empty());
    const Archive::ObjectId tag = set->tagIds.front();
    AstroOrActualTimeComponent start(0);
    place(start, tag);
    // Attached after placing, so only what happens from here on is counted.
    QSignalSpy changed(&start, &FormComponent::valueChanged);
    start.refresh();
    EXPECT_EQ(changed.count(), 0) << "refreshing reports nothing";
    const int before = steps();
    EXPECT_EQ(steps(), before);

    // An entry's position depends on the mode, so it is found by its stored value.
    const int sunrise = start.eventList()->findData(int(AstroOrActualTimeTag::Sunrise));
    start.eventList()->setCurrentIndex(sunrise);
    EXPECT_EQ(object<AstroOrActualTimeTag>(tag)->astroType(), AstroOrActualTimeTag::Sunrise);
    EXPECT_EQ(lastText(), "Set astronomical time");
    start.refresh();
    // Page 1 goes with an astronomical event and page 0 with a fixed time; refresh picks the page
    // from what the tag now holds.
    EXPECT_EQ(start.stack()->currentIndex(), 1);
    start.offsetBox()->setValue(30);
    EXPECT_EQ(object<AstroOrActualTimeTag>(tag)->getAstroOffset(), 30);
    EXPECT_EQ(lastText(), "Set astronomical offset");
    Scheduling::AstroTime expected;
    expected.kind = Scheduling::AstroType::Sunrise;
    // The box and the tag count the offset in minutes, the scheduling time in seconds: 30 × 60 =
    // 1800.
    expected.offset = 1800;
    EXPECT_EQ(start.astroTime(), TimeSortKey::fromAstroTime(expected));

    start.eventList()->setCurrentIndex(start.eventList()->findData(int(AstroOrActualTimeTag::FixedTime)));
    start.refresh();
    EXPECT_EQ(start.stack()->currentIndex(), 0);
    start.timeEdit()->setTime(QTime(7, 15));
    EXPECT_EQ(object<AstroOrActualTimeTag>(tag)->getActualTime(), QTime(7, 15));
    EXPECT_EQ(lastText(), "Set actual time of tag");
    // With a fixed time the identifier comes from the clock time alone, and the earlier sunrise
    // offset plays no part.
    EXPECT_EQ(start.astroTime(), TimeSortKey::fromTime(QTime(7, 15)));
    // Four edits were made since the spy was attached: event, offset, event and time. The bound
    // leaves the exact number of reports open.
    EXPECT_GE(changed.count(), 3);

    start.setShowTagName(true);
    // Only the ending is compared, because the caption now begins with the tag's name.
    EXPECT_TRUE(start.captionLabel()->text().endsWith(QLatin1String(" starts at")));
}

} // namespace
