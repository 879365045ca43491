// The editors of one tag on the project's preset tag sets: which tags they
// take, the name and default rules, weekdays moved between the type-of-day
// tags and given back, and a season start whose day follows the month.
#include "engine_edit_steps.h"
#include "tag_set_fixtures.h"

#include "orbisk/helpers/configure_tags/configure_tag_widget.h"
#include "orbisk/helpers/configure_tags/day_check_box_widget.h"
#include "orbisk/helpers/configure_tags/day_month_widget.h"
#include "orbisk/helpers/configure_tags/form_component.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_gui/operations/tag_set_builder.h"
#include "lx_gui/widgets/user_number_spin_box.h"
#include "lx_objects/display_names.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include "lumek_style/lumek_style.h"

#include "tarnix_widgets/input/day_in_month_spin_box.h"
#include "tarnix_widgets/input/month_combo_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

class PerTagEditors : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        saved = QLocale();
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        ASSERT_TRUE(app.newProject());
    }
    void TearDown() override
    {
        QLocale::setDefault(saved);
        ShellTest::closeProjectUnsaved();
    }
    Archive::ObjectId makeSet(quint8 kind) { return ShellTest::committedTagSet(kind, nullptr); }
    std::vector<quint32> tagsOf(Archive::ObjectId set) const
    {
        return Archive::getObject<TagSet>(set, 0)->tagIds;
    }
    QStringList dayTexts(const DaysOfWeekTagWidget &w) const
    {
        QStringList texts;
        for (DayCheckBoxWidget *box : w.dayBoxes())
            texts << box->checkBox()->text();
        return texts;
    }
    DayCheckBoxWidget *box(const DaysOfWeekTagWidget &w, quint8 day) const
    {
        for (DayCheckBoxWidget *b : w.dayBoxes())
            if (b->day == day)
                return b;
        return nullptr;
    }
    QUndoStack *stack() const { return engine()->undoManager()->projectStack(); }

    QLocale saved;
};

// The day boxes follow the locale's week; the working tag's days are ticked,
// the others name their holder or say "Not set" in the negative colour; a
// day ticked here and unticked again goes back to the tag that held it.
TEST_F(PerTagEditors, WeekdaysMoveBetweenTheTypeOfDayTagsAndGoBack)
{
    const Archive::ObjectId set = makeSet(TagSet::TypeOfDay);
    const std::vector<quint32> tags = tagsOf(set);
    ASSERT_EQ(tags.size(), 2u);
    const Archive::ObjectId nonWorking = tags[0], working = tags[1];

    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    {
        DaysOfWeekTagWidget sundayFirst(engine());
        EXPECT_EQ(dayTexts(sundayFirst).first(), "Sunday");
    }
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    DaysOfWeekTagWidget days(engine());
    EXPECT_EQ(dayTexts(days),
              QStringList({"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}));
    EXPECT_EQ(days.questionLabel()->text(), "On which days of the week is this tag active?");

    days.loadTag(working);
    ASSERT_EQ(days.tagId, working);
    for (quint8 d = 1; d <= 5; ++d)
        EXPECT_TRUE(box(days, d)->checkBox()->isChecked()) << int(d);
    EXPECT_FALSE(box(days, 6)->checkBox()->isChecked());
    EXPECT_EQ(box(days, 6)->ownerLabel()->text(), "Non-working");

    // Saturday taken from the other tag, then given back to it.
    const int before = stack()->count();
    box(days, 6)->checkBox()->setChecked(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(UsageTracker::dayOfWeekTag(6, 0), working);
    EXPECT_EQ(stack()->count(), before + 1);
    EXPECT_EQ(stack()->undoText(), "Set day");
    days.refreshCurrent();
    box(days, 6)->checkBox()->setChecked(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(UsageTracker::dayOfWeekTag(6, 0), nonWorking) << "back to its holder, not to nobody";
    EXPECT_EQ(stack()->count(), before + 2);

    // Monday held only by this tag: unticked, nobody holds it.
    days.refreshCurrent();
    box(days, 1)->checkBox()->setChecked(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(UsageTracker::dayOfWeekTag(1, 0), Archive::INVALID_OBJECT);
    days.refreshCurrent();
    EXPECT_EQ(box(days, 1)->notSetLabel()->text(), "Not set");
    EXPECT_FALSE(box(days, 1)->notSetLabel()->isHidden());
    if (const auto *style = qobject_cast<const LumekStyle *>(QApplication::style())) {
        EXPECT_EQ(box(days, 1)->notSetLabel()->palette().color(QPalette::Active, QPalette::WindowText),
                  style->palette().colour(LumekStyle::Negative));
    }

    // Tags of other kinds, or none, leave the editor as it was.
    const Archive::ObjectId occupancy = makeSet(TagSet::Occupancy);
    days.loadTag(tagsOf(occupancy).front());
    days.loadTag(Archive::INVALID_OBJECT);
    days.loadTag(199);
    EXPECT_EQ(days.tagId, working);
}

// February lowers a 31st to the 29th and reports it once; the season's
// tag takes it as one "Set annual event".
TEST_F(PerTagEditors, ASeasonStartFollowsTheMonthsLength)
{
    const Archive::ObjectId set = makeSet(TagSet::Season);
    const Archive::ObjectId spring = tagsOf(set).front();
    AnnualEventTagWidget season(engine());
    season.loadTag(spring);
    ASSERT_EQ(season.tagId, spring);
    EXPECT_EQ(season.dateWidget()->monthList()->month(), Tarnix::March);
    EXPECT_EQ(season.dateWidget()->daySpinBox()->day(), 1);

    season.dateWidget()->setMonth(Tarnix::January);
    season.dateWidget()->setDay(31);
    const int before = stack()->count();
    QSignalSpy reports(season.dateWidget(), &DayMonthWidget::dateChanged);
    // As the user picks it from the list.
    season.dateWidget()->monthList()->comboBox()->setCurrentIndex(
        season.dateWidget()->monthList()->comboBox()->findText(QStringLiteral("February")));
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports.at(0).at(0).toInt(), 29);
    const auto tag = Archive::getObject<AnnualEventTag>(spring, 0);
    EXPECT_EQ(tag->day, 29);
    EXPECT_EQ(tag->getMonthIndex(), 1);
    EXPECT_EQ(stack()->count(), before + 1);
    EXPECT_EQ(stack()->undoText(), "Set annual event");
}

// The first custom tag is the default and says so; the others offer to
// become it; an unnamed tag shows its default name as placeholder only.
TEST_F(PerTagEditors, TheCustomTagEditorShowsTheDefaultAndTheNameRule)
{
    const Archive::ObjectId set = makeSet(TagSet::Custom);
    const std::vector<quint32> tags = tagsOf(set);
    ASSERT_GE(tags.size(), 2u);
    CustomTagWidget custom(engine());
    custom.show();
    custom.loadTag(tags[0]);
    const QString firstName = DisplayNames::tagName(qint32(tags[0]));
    EXPECT_TRUE(custom.defaultButton()->isHidden());
    EXPECT_FALSE(custom.defaultLabel()->isHidden());
    EXPECT_EQ(custom.defaultLabel()->text(), QStringLiteral("%1 is the default tag").arg(firstName));

    custom.loadTag(tags[1]);
    EXPECT_FALSE(custom.defaultButton()->isHidden());
    EXPECT_EQ(custom.defaultButton()->text(), "Set as default");
    QSignalSpy asked(&custom, &CustomTagWidget::setAsDefault);
    QTest::mousePress(custom.defaultButton(), Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);

    {
        Archive::EditTransaction edit(0);
        Archive::editObject<Tag>(tags[1], 0)->id.setName(QString());
        edit.commit();
    }
    custom.refreshCurrent();
    const quint32 number = Archive::getObject<Tag>(tags[1], 0)->id.number();
    EXPECT_TRUE(custom.nameComponent()->control()->text().isEmpty());
    EXPECT_EQ(custom.nameComponent()->control()->placeholderText(), QStringLiteral("Tag %1").arg(number));
    EXPECT_EQ(custom.numberComponent()->control()->value(), int(number));
}

} // namespace
