// The tags wizard's editors of one tag set over a real project: the
// property columns of every kind with the values they are handed, the
// day-or-night rule, the tag list with its details, limits and edits, and
// the tags widgets that pass the list's requests on.
#include "engine_edit_steps.h"
#include "tag_set_fixtures.h"

#include "orbisk/helpers/configure_tags/configure_tag_page.h"
#include "orbisk/helpers/configure_tags/day_or_night_tags_widget.h"
#include "orbisk/helpers/configure_tags/form_component.h"
#include "orbisk/helpers/configure_tags/tag_list_widget.h"
#include "orbisk/helpers/configure_tags/tag_list_widgets.h"
#include "orbisk/helpers/configure_tags/tag_set_properties_widgets.h"
#include "orbisk/project/vastel_orbisk_project.h"
#include "orbisk/widgets/switch_control.h"

#include "lx_gui/models/tag_model.h"
#include "lx_gui/operations/tag_set_builder.h"
#include "lx_objects/display_names.h"
#include "lx_objects/flavour_definition.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include "tarnix_widgets/input/natural_time_edit_widget.h"
#include "tarnix_widgets/shrink_wrapped_views.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimeEdit>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Sets up a new project for each test and changes its sets and tags through small committed edits,
// so the widgets under test meet stored data just as they would after an edit made elsewhere.
class TagSetEditors : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override { ASSERT_TRUE(app.newProject()); }
    void TearDown() override
    {
        // Developer mode is a static switch, so a test that stops early while it is on would pass
        // it on to the next one.
        VastelOrbiskProject::setDeveloperMode(false);
        ShellTest::closeProjectUnsaved();
    }

    // The engine's flavour goes in as well; the dial test compares the listed tags with the
    // positions that flavour names.
    Archive::ObjectId makeSet(quint8 kind) { return ShellTest::committedTagSet(kind, engine()->flavour()); }
    template <class Set> void editSet(Archive::ObjectId id, const std::function<void(Set &)> &change)
    {
        // Set is the class whose fields the change needs: TagSet will do for the fade time or the
        // timeout, while the exit fade time needs EmergencyTagSet. The object is dereferenced at
        // once, so the id has to be that of an existing set of that class.
        Archive::EditTransaction edit(0);
        change(*Archive::editObject<Set>(id, 0));
        edit.commit();
        // Notices queued by the commit reach the widgets before the caller looks at them.
        QCoreApplication::processEvents();
    }
    template <class T> void editTag(Archive::ObjectId id, const std::function<void(T &)> &change)
    {
        // Works as editSet() does, for a tag: T must fit the kind of the set the tag belongs to,
        // such as DaysOfWeekTag for a type of day set.
        Archive::EditTransaction edit(0);
        change(*Archive::editObject<T>(id, 0));
        edit.commit();
        QCoreApplication::processEvents();
    }
    Archive::ObjectId addTag(Archive::ObjectId set)
    {
        Archive::EditTransaction edit(0);
        // The kind is read from the set itself, so a caller cannot ask for a tag that does not
        // fit.
        const auto kind = Archive::getLatestObject<TagSet>(set, 0)->getType();
        const Archive::ObjectId id = ConfigureTagPage::createTagOfKind(kind, set);
        edit.commit();
        QCoreApplication::processEvents();
        return id;
    }
    // Counts from 0 in the set's own order, which is not always the list's row: a dial or
    // emergency list leaves the default tag out.
    Archive::ObjectId tagAt(Archive::ObjectId set, quint32 index) const
    {
        return Archive::ObjectId(Archive::getObject<TagSet>(set, 0)->getTagAt(index));
    }
    QUndoStack *stack() const { return engine()->undoManager()->projectStack(); }
};

// The captions of the shown rows, top to bottom.
QStringList shownCaptions(const TagSetPropertiesWidget &widget)
{
    // isHidden() tells a row hidden on purpose from one that is merely off screen, so the answer
    // does not depend on the parent being visible.
    QStringList captions;
    for (FormComponent *row : widget.rows())
        if (!row->captionLabel()->isHidden())
            captions << row->captionLabel()->text();
    return captions;
}

// Each kind's column in its order, hidden rows built and loaded, and the
// stored values converted as the editors take them.
TEST_F(TagSetEditors, PropertyColumnsOfEveryKindLoadTheirStoredValues)
{
    // rows counts what is built and shown what is not hidden: the custom column builds 7 and shows
    // 6, its timeout row being the hidden one.
    struct Case
    {
        quint8 kind;
        std::function<TagSetPropertiesWidget *(LumekAppEngine *)> make;
        int rows;
        int shown;
    };
    const Case cases[] = {
        {TagSet::Custom, [](LumekAppEngine *e) { return new CustomTagsPropertiesWidget(e); }, 7, 6},
        {TagSet::DayNight, [](LumekAppEngine *e) { return new DayOrNightTagsPropertiesWidget(e); }, 4, 3},
        {TagSet::TwentyFourHourRhythm,
         [](LumekAppEngine *e) { return new TwentyFourHourRhythmTagsPropertiesWidget(e); }, 4, 3},
        {TagSet::TypeOfDay, [](LumekAppEngine *e) { return new TypeOfDayTagsPropertiesWidget(e); }, 3, 3},
        {TagSet::OpeningTimes, [](LumekAppEngine *e) { return new OpeningTimesTagsPropertiesWidget(e); }, 5,
         4},
        {TagSet::Emergency, [](LumekAppEngine *e) { return new EmergencyTagsPropertiesWidget(e); }, 4, 4},
        {TagSet::Season, [](LumekAppEngine *e) { return new SeasonTagsPropertiesWidget(e); }, 5, 4},
        {TagSet::RotaryDial, [](LumekAppEngine *e) { return new RotaryDialTagsPropertiesWidget(e); }, 2, 2},
        {TagSet::Occupancy, [](LumekAppEngine *e) { return new OccupancyTagsPropertiesWidget(e); }, 5, 5},
    };
    // Serves as the wrong kind for every other case and as the right kind for the Occupancy case,
    // which therefore makes no set of its own.
    const Archive::ObjectId other = makeSet(TagSet::Occupancy);
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        std::unique_ptr<TagSetPropertiesWidget> widget(c.make(engine()));
        // Guards the table itself: a kind paired with the wrong widget stops the test before its
        // counts mislead.
        ASSERT_EQ(int(widget->tagSetKind()), int(c.kind));
        EXPECT_EQ(int(widget->rows().size()), c.rows);
        widget->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(shownCaptions(*widget).size(), c.shown) << shownCaptions(*widget).join(" | ").toStdString();
        const Archive::ObjectId set = c.kind == TagSet::Occupancy ? other : makeSet(c.kind);
        editSet<TagSet>(set, [](TagSet &s) {
            s.fadeTime = 250;
            s.enabled = false;
            s.sceneRecallType = TagSet::KeepLevels;
        });
        widget->assignTagSet(set);
        EXPECT_EQ(widget->tagSetId, set);
        // Binding must not depend on visibility, or a row shown in developer mode would edit no
        // set.
        for (FormComponent *row : widget->rows())
            EXPECT_EQ(row->objectId, set) << "hidden rows are bound too";
        if (c.kind != TagSet::Occupancy)
            widget->assignTagSet(other); // another kind is refused
        // After a refused set the widget stays on the one it had, so its rows never edit a set of
        // another kind.
        EXPECT_EQ(widget->tagSetId, set);
        // Focus given to the column as a whole lands in the editor of its first row.
        EXPECT_EQ(widget->focusProxy(), widget->rows().front()->editorWidget());
        widget->hide();
    }
}

TEST_F(TagSetEditors, ConvertedValuesAndTheDeveloperRow)
{
    const Archive::ObjectId custom = makeSet(TagSet::Custom);
    editSet<CustomTagSet>(custom, [](CustomTagSet &s) {
        s.fadeTime = 250;
        s.timeout = 90;
        s.sceneRecallType = TagSet::KeepLevels;
        s.description = QStringLiteral("Foyer rules");
    });
    CustomTagsPropertiesWidget normal(engine());
    normal.show();
    normal.assignTagSet(custom);
    normal.resize(600, 700);
    QCoreApplication::processEvents();
    EXPECT_TRUE(
        normal.grab().save(ShellTest::shotPath("custom_tag_set_properties") + QStringLiteral(".png")));
    // The fade time is stored in hundredths of a second and the editor takes milliseconds: 250 is
    // 2.5 s, so 2500. The timeout is stored in whole seconds, so 90 becomes 90000.
    EXPECT_EQ(normal.fadeTime->control()->time(), 2500);
    EXPECT_EQ(normal.timeout->control()->time(), 90000) << "the hidden row is loaded";
    EXPECT_TRUE(normal.timeout->captionLabel()->isHidden());
    // KeepLevels leaves the levels alone, so the switch that asks whether to reset them is off.
    EXPECT_FALSE(normal.resetAllLightingLevels->control()->isChecked()) << "recall type 1 answers no";
    EXPECT_EQ(normal.description->control()->toPlainText(), "Foyer rules");
    EXPECT_FALSE(normal.allowScheduleEdits->captionLabel()->isHidden());

    // Has to be set before the widget is built; the check after it is switched off again shows
    // that an existing column does not follow.
    VastelOrbiskProject::setDeveloperMode(true);
    CustomTagsPropertiesWidget developer(engine());
    developer.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(developer.timeout->captionLabel()->isHidden());
    VastelOrbiskProject::setDeveloperMode(false);
    EXPECT_FALSE(developer.timeout->captionLabel()->isHidden()) << "read once, at construction";

    const Archive::ObjectId emergency = makeSet(TagSet::Emergency);
    editSet<EmergencyTagSet>(emergency, [](EmergencyTagSet &s) {
        s.fadeTime = 250;
        s.exitFadeTime = 7;
    });
    EmergencyTagsPropertiesWidget urgent(engine());
    urgent.assignTagSet(emergency);
    // The emergency editor works in whole seconds: the stored 250 is 2.5 s and the half is
    // dropped, giving 2000. The exit time is stored in seconds already, so 7 gives 7000.
    EXPECT_EQ(urgent.enteringFadeTime->control()->time(), 2000);
    EXPECT_EQ(urgent.exitingFadeTime->control()->time(), 7000);

    const Archive::ObjectId occupancy = makeSet(TagSet::Occupancy);
    OccupancyTagsPropertiesWidget occupied(engine());
    // 900 s is exactly 15 minutes. 899 s is 14 minutes 59 s and shows 14, so the remainder is cut
    // off, not rounded.
    for (const auto &[seconds, minutes] : {std::pair<quint32, int>{900, 15}, {899, 14}}) {
        // The capture is written out as a copy because a lambda cannot capture a structured
        // binding by name before C++20.
        editSet<TagSet>(occupancy, [seconds = seconds](TagSet &s) { s.timeout = seconds; });
        // Assigning the same set again makes the row read the value just stored.
        occupied.assignTagSet(occupancy);
        EXPECT_EQ(occupied.occupancyTimeout->control()->value(), minutes) << seconds;
    }

    // An edit is one step, loading pushes none, and an undo reloads.
    const int before = stack()->count();
    // Loading writes into the same controls a user edits, so it must not be taken for an edit, or
    // merely showing a set would fill the undo stack.
    occupied.refresh();
    EXPECT_EQ(stack()->count(), before);
    occupied.enable->control()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->count(), before + 1);
    EXPECT_FALSE(Archive::getObject<TagSet>(occupancy, 0)->enabled);
    undo();
    // The undo restores the stored value; refresh() then has the switch read it.
    occupied.refresh();
    EXPECT_TRUE(occupied.enable->control()->isChecked());
}

// The rule is checked only from the first commit attempt on; the message
// shows under the daytime row, and focus moves there unless it is in the
// night row.
TEST_F(TagSetEditors, DayOrNightRefusesNightNotAfterDay)
{
    const Archive::ObjectId set = makeSet(TagSet::DayNight);
    // Equal times already break the rule, since night has to be later than day, so 7:00 for both
    // is the closest refused case.
    for (quint32 index : {0u, 1u})
        editTag<AstroOrActualTimeTag>(tagAt(set, index),
                                      [](AstroOrActualTimeTag &t) { t.setActualTime(QTime(7, 0)); });
    DayOrNightTagsWidget widget(engine());
    QSignalSpy validity(&widget, &ConfigureTagSetWidget::validityChanged);
    EXPECT_FALSE(widget.isValid()) << "no validator before a tag set";
    widget.show();
    widget.assignTagSet(set);
    QCoreApplication::processEvents();
    // The order is easily swapped: the night tag is the set's first and the day tag its second.
    EXPECT_EQ(widget.dayTagId, tagAt(set, 1));
    EXPECT_EQ(widget.nightTagId, tagAt(set, 0));
    EXPECT_EQ(widget.rules()->text(), "The schedule will be automatically created based on these rules:");
    EXPECT_TRUE(widget.dayStart()->captionLabel()->text().startsWith("Daytime"));
    EXPECT_TRUE(widget.isValid()) << "inactive: nothing tested yet";
    EXPECT_TRUE(widget.dayStart()->messageText()->isHidden());

    // Focus is put in the night row first, to show that a refusal does not pull it away from one
    // of the two fields that can mend the times.
    widget.nightStart()->timeEdit()->setFocus();
    // Switches the validator on as well as asking it, so from here on a plain isValid() tests the
    // rule too.
    EXPECT_FALSE(widget.validateForCommit());
    EXPECT_FALSE(widget.dayStart()->messageText()->isHidden());
    EXPECT_EQ(widget.dayStart()->messageText()->text(), "Night-time start must be later than Daytime start");
    EXPECT_TRUE(
        widget.grab().save(ShellTest::shotPath("day_or_night_tags_refused") + QStringLiteral(".png")));
    EXPECT_TRUE(widget.nightStart()->editorWidget()->isAncestorOf(QApplication::focusWidget()))
        << "focus in the night row stays";
    // The label lies outside both rows, so the next failed check has to move the focus to the
    // daytime row.
    widget.rules()->setFocus();
    EXPECT_FALSE(widget.isValid());
    EXPECT_TRUE(widget.dayStart()->editorWidget()->isAncestorOf(QApplication::focusWidget()) ||
                widget.dayStart()->editorWidget() == QApplication::focusWidget());

    // From now on each change checks at once.
    const int delivered = validity.count();
    // 7:01 against 7:00: a single minute is enough for the rule.
    widget.nightStart()->timeEdit()->setTime(QTime(7, 1));
    QCoreApplication::processEvents();
    EXPECT_GT(validity.count(), delivered);
    EXPECT_TRUE(widget.isValid());
    EXPECT_TRUE(widget.dayStart()->messageText()->isHidden());

    widget.deactivate();
    // Without a validator the change to 6:00, earlier than the day's start, is tested by nothing.
    EXPECT_EQ(widget.currentValidator(), nullptr);
    widget.nightStart()->timeEdit()->setTime(QTime(6, 0));
    widget.assignTagSet(set);
    // Assigning a set creates a new validator that starts inactive, so a page shown again does not
    // open with a message.
    EXPECT_FALSE(widget.currentValidator()->isActive());
    EXPECT_TRUE(widget.isValid()) << "shown again: inactive";

    // An edit made elsewhere reloads only the row of its tag.
    editTag<AstroOrActualTimeTag>(tagAt(set, 1),
                                  [](AstroOrActualTimeTag &t) { t.setActualTime(QTime(5, 30)); });
    // The notice is given by hand, for the day tag at index 1, and the new 5:30 has to appear in
    // the daytime row.
    widget.tagChanged(tagAt(set, 1));
    EXPECT_EQ(widget.dayStart()->timeEdit()->time(), QTime(5, 30));
}

// The model keeps the tag set as a row with its tags beneath it. Rows are therefore counted under
// the view's root index, which is the set's row, not at the top level.
QStringList rowTexts(const TagListWidget &list, int role)
{
    QStringList texts;
    const QModelIndex root = list.rootIndex();
    for (int row = 0; row < list.proxyModel()->rowCount(root); ++row)
        texts << list.proxyModel()->index(row, 0, root).data(role).toString();
    return texts;
}

// Labels and detail lines by kind; the default tag of an emergency or dial
// set is not listed.
TEST_F(TagSetEditors, TagListShowsNumbersNamesAndDetails)
{
    // Fixes the language of the day and month names compared below. The expected times are built
    // with QLocale::system() instead, which setDefault() does not change.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    TagListWidget list(engine());
    const Archive::ObjectId rhythm = makeSet(TagSet::TwentyFourHourRhythm);
    // Turns Morning into a sunset time and, below, Evening into a sunrise time. The offsets are
    // signed minutes: -15 reads "Sunset - 15min" and 30 reads "Sunrise + 30min", while the two
    // untouched tags show their clock times.
    editTag<AstroOrActualTimeTag>(tagAt(rhythm, 0), [](AstroOrActualTimeTag &t) {
        t.setAstroType(AstroOrActualTimeTag::Sunset);
        t.setAstroOffset(-15);
    });
    editTag<AstroOrActualTimeTag>(tagAt(rhythm, 2), [](AstroOrActualTimeTag &t) {
        t.setAstroType(AstroOrActualTimeTag::Sunrise);
        t.setAstroOffset(30);
    });
    list.setTagSet(rhythm);
    EXPECT_EQ(rowTexts(list, Qt::DisplayRole),
              QStringList({"1: Morning", "2: Afternoon", "3: Evening", "4: Overnight"}));
    // Despite its name, this role gives the detail line of a row here.
    EXPECT_EQ(
        rowTexts(list, TagModel::ArrayIdRole),
        QStringList({"Sunset - 15min", QLocale::system().toString(QTime(12, 0), QLocale::ShortFormat),
                     "Sunrise + 30min", QLocale::system().toString(QTime(0, 0), QLocale::ShortFormat)}));

    const Archive::ObjectId days = makeSet(TagSet::TypeOfDay);
    list.setTagSet(days);
    // The week starts on Sunday as day 0, so the weekend reads "Sun, Sat" and not the other way
    // round.
    EXPECT_EQ(rowTexts(list, TagModel::ArrayIdRole), QStringList({"Sun, Sat", "Mon, Tue, Wed, Thu, Fri"}));

    const Archive::ObjectId seasons = makeSet(TagSet::Season);
    // Month index 1 is February, so this is the one date that does not occur in every year.
    editTag<AnnualEventTag>(tagAt(seasons, 0), [](AnnualEventTag &t) {
        t.setMonthIndex(1);
        t.day = 29;
    });
    list.setTagSet(seasons);
    list.resize(420, 400);
    list.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(list.grab().save(ShellTest::shotPath("season_tag_list") + QStringLiteral(".png")));
    // The year depends on the day the test runs, so only the text up to it is compared.
    const QString next = rowTexts(list, TagModel::ArrayIdRole).front();
    EXPECT_TRUE(next.startsWith("Next: 29 February ")) << next.toStdString();
    // With the date fixed the year can be checked. From 1 January 2097 the next candidate is 2100,
    // but a century is a leap year only when 400 divides it, so the answer is 2104.
    EXPECT_EQ(list.proxyModel()->detailText(seasons, tagAt(seasons, 0), QDate(2097, 1, 1)),
              "Next: 29 February 2104");
    EXPECT_EQ(list.proxyModel()->detailText(seasons, tagAt(days, 0), QDate(2097, 1, 1)), "")
        << "a tag of another kind of set gives nothing";

    const Archive::ObjectId custom = makeSet(TagSet::Custom);
    list.setTagSet(custom);
    // The set's first tag is its default and says so; the other has nothing to add.
    EXPECT_EQ(rowTexts(list, TagModel::ArrayIdRole), QStringList({"Default", ""}));
    EXPECT_FALSE(list.proxyModel()->index(1, 0, list.rootIndex()).data(Qt::EditRole).isValid())
        << "an unnamed tag has no edit text";

    const Archive::ObjectId dial = makeSet(TagSet::RotaryDial);
    list.setTagSet(dial);
    const RotaryDialProperties &positions = engine()->flavour()->rotaryDialProperties();
    const int listed = list.proxyModel()->rowCount(list.rootIndex());
    EXPECT_EQ(listed, int(Archive::getObject<TagSet>(dial, 0)->tagIds.size()) - 1)
        << "the run position is not listed";
    // A flavour may leave no position to list, and front() on an empty list is undefined.
    // Otherwise the first listed row is the set's second tag and carries the name of program
    // position 0.
    if (listed > 0) {
        EXPECT_EQ(rowTexts(list, TagModel::ArrayIdRole).front(), positions.programPositionName(0));
    }

    const Archive::ObjectId emergency = makeSet(TagSet::Emergency);
    list.setTagSet(emergency);
    // The number counts places in the set, not rows of the list: with the default tag left out,
    // the only row still reads 2.
    EXPECT_EQ(rowTexts(list, Qt::DisplayRole), QStringList({"2: Emergency"}));
    // The default locale holds for the whole process, so the English one must not stay in force
    // for the tests that follow.
    QLocale::setDefault(QLocale::c());
}

// Add stops at ten listed tags, Delete leaves two, Edit takes exactly one;
// a new tag becomes the only selection; renaming is one step.
TEST_F(TagSetEditors, TagListLimitsSelectionsAndEdits)
{
    TagListWidget list(engine());
    list.resize(400, 600);
    list.show();
    const Archive::ObjectId set = makeSet(TagSet::Custom);
    list.setTagSet(set);
    QAction *add = list.action(ObjectViewWidget::AddAction);
    QAction *remove = list.action(ObjectViewWidget::DeleteAction);
    QAction *edit = list.action(ObjectViewWidget::EditAction);
    EXPECT_EQ(add->text(), "Add");
    EXPECT_EQ(remove->toolTip().isEmpty(), false);
    EXPECT_TRUE(remove->isVisible());
    EXPECT_TRUE(add->isEnabled());
    // Two tags are listed and none is selected, so neither Delete nor Edit has anything to work
    // on.
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(edit->isEnabled());

    const Archive::ObjectId third = addTag(set);
    // The selection is a set of bits indexed by tag id, not by row. The tag was committed from
    // outside the list, which still selects it.
    EXPECT_TRUE(list.selectedTags().testBit(uint32_t(third)));
    EXPECT_EQ(list.selectedTags().count(), 1u);
    EXPECT_TRUE(remove->isEnabled()) << "three listed, one selected";
    EXPECT_TRUE(edit->isEnabled());
    QSignalSpy edits(&list, &TagListWidget::editTag);
    edit->trigger();
    ASSERT_EQ(edits.count(), 1);
    // takeFirst() also empties the spy, so the count of 1 after the double click at the end stands
    // for that click alone.
    EXPECT_EQ(edits.takeFirst().at(0).value<Archive::ObjectId>(), third);

    list.view()->selectAll();
    EXPECT_FALSE(remove->isEnabled()) << "none would remain";
    EXPECT_FALSE(edit->isEnabled());

    // The row count is read again after each add, so the loop ends only if the list follows every
    // commit.
    while (list.proxyModel()->rowCount(list.rootIndex()) < TagListWidget::MAX_TAGS)
        addTag(set);
    EXPECT_FALSE(add->isEnabled());

    // Delete pushes one step "Delete Tags".
    list.view()->selectionModel()->select(list.proxyModel()->index(9, 0, list.rootIndex()),
                                          QItemSelectionModel::ClearAndSelect);
    const int before = stack()->count();
    remove->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->count(), before + 1);
    EXPECT_EQ(stack()->undoText(), "Delete Tags");
    EXPECT_EQ(list.proxyModel()->rowCount(list.rootIndex()), 9);
    // Nine rows leave one place free, so Add comes back at once.
    EXPECT_TRUE(add->isEnabled());

    // In-place rename: a line break becomes a space; the shown name pushes nothing.
    const QModelIndex first = list.proxyModel()->index(0, 0, list.rootIndex());
    const Archive::ObjectId firstId = Archive::ObjectId(first.data(TagModel::ObjectIdRole).toUInt());
    // Setting the name already shown answers false. Otherwise opening the in-place editor and
    // leaving it unchanged would store that text as the name and add an undo step.
    EXPECT_FALSE(list.proxyModel()->setData(first, DisplayNames::tagName(qint32(firstId))));
    EXPECT_EQ(stack()->count(), before + 1);
    EXPECT_TRUE(list.proxyModel()->setData(first, QStringLiteral("Front\ndesk")));
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->undoText(), "Set tag name");
    EXPECT_EQ(Archive::getObject<Tag>(firstId, 0)->id.name(), "Front desk");
    // Only the edit role, the default of setData(), renames a tag.
    EXPECT_FALSE(list.proxyModel()->setData(first, QStringLiteral("x"), Qt::DisplayRole));
    EXPECT_FALSE(list.proxyModel()->flags(list.rootIndex()) & Qt::ItemIsEnabled) << "the tag set row";

    // A double click edits the tag under it.
    list.view()->doubleClicked(list.proxyModel()->index(1, 0, list.rootIndex()));
    EXPECT_EQ(edits.count(), 1);
}

// The tags widgets pass the list's requests on; the dial never adds or
// deletes; type of day names the days no tag covers, Sunday first.
TEST_F(TagSetEditors, TagsWidgetsForwardAndTypeOfDayCoversTheWeek)
{
    SeasonTagsWidget season(engine());
    CustomTagsWidget custom(engine());
    // Only the season list announces a schedule made from its tags; the custom list leaves the
    // line empty.
    EXPECT_EQ(season.tagList()->descriptionLabel()->text(),
              "A schedule will be automatically created based on these rules:");
    EXPECT_TRUE(custom.tagList()->descriptionLabel()->text().isEmpty());
    QSignalSpy asked(&custom, &CustomTagsWidget::createNewTag);
    custom.tagList()->action(ObjectViewWidget::AddAction)->trigger();
    EXPECT_EQ(asked.count(), 1);

    const Archive::ObjectId dial = makeSet(TagSet::RotaryDial);
    RotaryDialTagsWidget rotary(engine());
    rotary.assignTagSet(dial);
    EXPECT_FALSE(rotary.tagList()->action(ObjectViewWidget::AddAction)->isEnabled());
    // Everything is selected first, so Delete is off because of the dial and not for want of a
    // selection.
    rotary.tagList()->view()->selectAll();
    EXPECT_FALSE(rotary.tagList()->action(ObjectViewWidget::DeleteAction)->isEnabled());
    QSignalSpy dialEdits(&rotary, &RotaryDialTagsWidget::editTag);
    // Edit takes exactly one tag, so the selection is cut down to the first listed row.
    rotary.tagList()->view()->selectionModel()->select(
        rotary.tagList()->proxyModel()->index(0, 0, rotary.tagList()->rootIndex()),
        QItemSelectionModel::ClearAndSelect);
    rotary.tagList()->action(ObjectViewWidget::EditAction)->trigger();
    EXPECT_EQ(dialEdits.count(), 1);
    EXPECT_TRUE(rotary.validateForCommit());

    const Archive::ObjectId set = makeSet(TagSet::TypeOfDay);
    TypeOfDayTagsWidget days(engine());
    EXPECT_EQ(days.tagList()->descriptionLabel()->text(), "Specify your day types and when they occur:");
    // Days count from 0 for Sunday to 6 for Saturday. {1..5} and {6} leave only 0, so Sunday is
    // missing; {2} and {4} leave 0, 1, 3, 5 and 6. In the third case day 3 is in both tags, which
    // is allowed: the rule asks for cover, not for a single owner.
    struct Case
    {
        std::vector<int> first, second;
        QString missing;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, {6}, "Sunday"},
        {{2}, {4}, "Sunday, Monday, Wednesday, Friday, Saturday"},
        {{1, 2, 3}, {3, 4, 5, 6, 0}, ""},
        {{}, {}, "Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday"},
    };
    for (const Case &c : cases) {
        for (int i = 0; i < 2; ++i)
            editTag<DaysOfWeekTag>(tagAt(set, quint32(i)), [&](DaysOfWeekTag &t) {
                // The same two tags serve all cases, so all seven days are cleared first, or days
                // of the case before would count as covered.
                t.setDays({0, 1, 2, 3, 4, 5, 6}, false);
                for (int day : i == 0 ? c.first : c.second)
                    t.setDay(day, true);
            });
        days.assignTagSet(set);
        // Holds even with days missing, since the rule is not tested before a commit is attempted.
        EXPECT_TRUE(days.isValid());
        EXPECT_EQ(days.validateForCommit(), c.missing.isEmpty()) << c.missing.toStdString();
        const auto message = days.validationMessage();
        if (c.missing.isEmpty()) {
            EXPECT_TRUE(message.first.isEmpty() && message.second.isEmpty());
        } else {
            EXPECT_EQ(message.first, "All days must have an assigned tag.");
            // The first text is the general rule, the second ends with the missing days after a
            // colon, so only that tail is compared.
            EXPECT_TRUE(message.second.endsWith(": " + c.missing + ".")) << message.second.toStdString();
        }
    }
}

} // namespace
