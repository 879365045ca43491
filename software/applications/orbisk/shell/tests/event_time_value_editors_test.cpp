// The value editors of an event's time: astronomical times and durations
// shown and emitted, flag boxes, the recurrence editor's proposals from the
// start date, and the exception list's popover, order and removals.

#include "shell_test_support.h"

#include "orbisk/helpers/schedule/astro_time_edit.h"
#include "orbisk/helpers/schedule/duration_edit.h"
#include "orbisk/helpers/schedule/exception_date_range_list_edit.h"
#include "orbisk/helpers/schedule/flag_check_boxes.h"
#include "orbisk/helpers/schedule/recurrence_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QListView>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Scheduling::AstroTime;
using Scheduling::AstroType;
using Scheduling::DateRange;
using Scheduling::Recurrence;
using Scheduling::RecurrenceType;

class EventTimeValueEditors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = QLocale();
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    }
    void TearDown() override { QLocale::setDefault(saved); }
    QLocale saved;
};

TEST_F(EventTimeValueEditors, AstronomicalTimesShowWholeMinutesAndLoadSilently)
{
    AstroTimeEdit edit;
    QSignalSpy changed(&edit, &AstroTimeEdit::timeChanged);
    QSignalSpy finished(&edit, &AstroTimeEdit::editingFinished);
    const struct
    {
        AstroTime value;
        QString shown;
        int minutes;
    } cases[] = {{{AstroType::Sunset, 1800}, "Sunset", 30},
                 {{AstroType::Sunrise, 90}, "Sunrise", 1},
                 {{AstroType::NauticalDusk, -3600}, "Nautical dusk", -60},
                 {{AstroType::None, 0}, "", 0}};
    for (const auto &c : cases) {
        edit.setValue(c.value);
        EXPECT_EQ(edit.eventChooser()->currentText(), c.shown);
        EXPECT_EQ(edit.offsetEdit()->value(), c.minutes);
    }
    EXPECT_EQ(edit.eventChooser()->currentIndex(), -1) << "the none kind selects nothing";
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(edit.offsetEdit()->suffix(), " min");
    EXPECT_EQ(edit.offsetEdit()->minimum(), -240);
    EXPECT_EQ(edit.offsetEdit()->maximum(), 240);

    edit.setValue({AstroType::Sunset, 0});
    edit.offsetEdit()->setValue(500);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).value<AstroTime>(), (AstroTime{AstroType::Sunset, 240 * 60}));
    edit.eventChooser()->setCurrentIndex(1);
    EXPECT_EQ(changed.last().at(0).value<AstroTime>(), (AstroTime{AstroType::CivilDawn, 240 * 60}));
    EXPECT_EQ(finished.count(), 1) << "the chooser's text changed once";
}

TEST_F(EventTimeValueEditors, DurationsSplitIntoDaysAndClockTimeAndHiddenDaysStillCount)
{
    DurationEdit edit;
    QSignalSpy changed(&edit, &DurationEdit::valueChanged);
    const struct
    {
        qint64 seconds;
        int days;
        QTime time;
    } cases[] = {{97200, 1, QTime(3, 0)}, {3600, 0, QTime(1, 0)}, {366 * 86400 + 60, 366, QTime(0, 1)}};
    for (const auto &c : cases) {
        edit.setValue(std::chrono::seconds(c.seconds));
        EXPECT_EQ(edit.daysEdit()->value(), c.days);
        EXPECT_EQ(edit.timeEdit()->time(), c.time);
        EXPECT_EQ(edit.value().count(), c.seconds);
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(edit.timeEdit()->displayFormat(), "HH:mm");
    EXPECT_EQ(edit.timeEdit()->timeSpec(), Qt::UTC);
    EXPECT_EQ(edit.daysEdit()->suffix(), " days");

    edit.setValue(std::chrono::seconds(97200));
    edit.setDaysHidden(true);
    EXPECT_TRUE(edit.daysEdit()->isHidden());
    edit.timeEdit()->setTime(QTime(4, 30));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).value<std::chrono::seconds>().count(), 86400 + 4 * 3600 + 1800);
}

TEST_F(EventTimeValueEditors, FlagBoxesFollowTheMaskAndReportOnlyTheUsersToggles)
{
    FlagCheckBoxes boxes({{1, "a"}, {2, "b"}, {8, "d"}}, Qt::Horizontal);
    QSignalSpy spy(&boxes, &FlagCheckBoxes::flagsChanged);
    boxes.setFlags(9);
    EXPECT_TRUE(boxes.checkBoxes().at(1)->isChecked());
    EXPECT_FALSE(boxes.checkBoxes().at(2)->isChecked());
    EXPECT_TRUE(boxes.checkBoxes().at(8)->isChecked());
    EXPECT_EQ(spy.count(), 0);
    // The same value again leaves a box the owner changed by hand alone.
    boxes.checkBoxes().at(2)->setChecked(true);
    boxes.setFlags(9);
    EXPECT_TRUE(boxes.checkBoxes().at(2)->isChecked());
    boxes.checkBoxes().at(8)->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.last().at(0).toULongLong(), 1u);
    EXPECT_EQ(boxes.flags(), 1u);
}

// The proposals of a start date are the ones its series really occurs on:
// the 7th is a first week's day, the 28th a fourth week's, the 30th the last.
TEST_F(EventTimeValueEditors, ThePickersProposeTheStartDatesOwnWeekAndDay)
{
    RecurrenceEdit edit;
    QSignalSpy spy(&edit, &RecurrenceEdit::editingFinished);
    const struct
    {
        QDate start;
        quint8 week;
    } cases[] = {{{2024, 10, 7}, 1}, {{2024, 3, 7}, 1},  {{2024, 3, 8}, 2},  {{2024, 3, 14}, 2},
                 {{2024, 3, 21}, 4}, {{2024, 3, 28}, 8}, {{2024, 3, 29}, 16}, {{2024, 3, 30}, 16}};
    for (const auto &c : cases) {
        edit.setRecurrence(Recurrence{}, c.start);
        edit.typeEdit()->setCurrentIndex(int(RecurrenceType::MonthlyByDay));
        ASSERT_FALSE(spy.isEmpty());
        const Recurrence proposed = spy.last().at(0).value<Recurrence>();
        EXPECT_EQ(proposed.type, RecurrenceType::MonthlyByDay);
        EXPECT_EQ(proposed.getWeekOfMonthMask(), c.week) << c.start.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(proposed.getWeekdayMask(), 1u << (c.start.dayOfWeek() - 1));
        EXPECT_TRUE(proposed.occursOn(c.start, c.start)) << c.start.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(edit.typePages()->currentIndex(), int(RecurrenceType::MonthlyByDay));
    }
}

TEST_F(EventTimeValueEditors, EveryChangeOfTheRecurrenceIsEmittedAtOnce)
{
    RecurrenceEdit edit;
    QSignalSpy spy(&edit, &RecurrenceEdit::editingFinished);
    const QDate wednesday(2026, 4, 1);
    Recurrence monthly;
    monthly.setMonthlyByDate(0); // a stored day no month has
    edit.setRecurrence(monthly, wednesday);
    EXPECT_EQ(edit.monthlyDateEdit()->value(), 1);
    edit.setRecurrence(Recurrence{}, wednesday);
    EXPECT_EQ(spy.count(), 0) << "loading emits nothing";
    EXPECT_EQ(edit.typeEdit()->currentText(), "Once");
    EXPECT_EQ(edit.typeEdit()->objectName(), "typeEdit");

    edit.typeEdit()->setCurrentIndex(int(RecurrenceType::Weekly));
    ASSERT_EQ(spy.count(), 1);
    Recurrence r = spy.last().at(0).value<Recurrence>();
    EXPECT_EQ(r.type, RecurrenceType::Weekly);
    EXPECT_EQ(r.getWeekdayMask(), 4u);
    QCheckBox *wednesdayBox = edit.weeklyPicker()->checkBoxes().at(4);
    EXPECT_EQ(wednesdayBox->text(), "Wednesday");
    wednesdayBox->click();
    r = spy.last().at(0).value<Recurrence>();
    EXPECT_EQ(r.getWeekdayMask(), 0u);
    EXPECT_FALSE(r.isValid());

    edit.typeEdit()->setCurrentIndex(int(RecurrenceType::Daily));
    edit.daysEdit()->setValue(400);
    EXPECT_EQ(spy.last().at(0).value<Recurrence>().getDayInterval(), 366);
    edit.typeEdit()->setCurrentIndex(int(RecurrenceType::MonthlyByDate));
    EXPECT_EQ(spy.last().at(0).value<Recurrence>().getDayOfMonth(), 1);
    edit.typeEdit()->setCurrentIndex(int(RecurrenceType::Yearly));
    EXPECT_EQ(spy.last().at(0).value<Recurrence>().type, RecurrenceType::Yearly);

    const int before = spy.count();
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&edit, &change);
    EXPECT_EQ(spy.count(), before) << "retranslation emits nothing";
}

class ExceptionList : public EventTimeValueEditors
{
protected:
    void SetUp() override
    {
        EventTimeValueEditors::SetUp();
        window.resize(400, 300);
        list = new ExceptionDateRangeListEdit(&window);
        window.show();
        QCoreApplication::processEvents();
    }
    void select(std::initializer_list<int> rows)
    {
        list->listView()->selectionModel()->clear();
        for (int row : rows)
            list->listView()->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    }
    QWidget window;
    ExceptionDateRangeListEdit *list = nullptr;
};

TEST_F(ExceptionList, RangesAreSortedAndAnEqualOneIsRefused)
{
    const DateRange june{{2026, 6, 1}, {2026, 6, 7}}, may{{2026, 5, 1}, {2026, 5, 3}};
    QSignalSpy added(list, &ExceptionDateRangeListEdit::rangeAdded);
    list->setRanges({june, may});
    EXPECT_EQ(list->ranges(), (QList<DateRange>{may, june}));
    EXPECT_EQ(list->model()->item(0)->text(), may.toString(QLocale::ShortFormat));
    EXPECT_FALSE(list->model()->item(0)->isEditable());
    EXPECT_EQ(added.count(), 0);

    list->addAction()->trigger();
    ASSERT_TRUE(list->popover());
    EXPECT_EQ(list->startDateEdit()->date(), QDate::currentDate());
    // The dates never cross: a later start takes the end along.
    const QDate later = QDate::currentDate().addDays(5);
    list->startDateEdit()->setDate(later);
    EXPECT_EQ(list->endDateEdit()->date(), later);
    list->startDateEdit()->setDate(june.first);
    list->endDateEdit()->setDate(june.last);
    list->commitButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(added.count(), 0) << "an equal range";
    EXPECT_FALSE(list->popover());
    EXPECT_EQ(list->ranges().size(), 2);

    // Return in the end date commits as the button does.
    list->addAction()->trigger();
    list->endDateEdit()->setDate(QDate(2026, 4, 30));
    list->startDateEdit()->setDate(QDate(2026, 4, 20));
    EXPECT_EQ(list->endDateEdit()->date(), QDate(2026, 4, 30));
    list->endDateEdit()->setDate(QDate(2026, 4, 10));
    EXPECT_EQ(list->startDateEdit()->date(), QDate(2026, 4, 10)) << "an earlier end takes the start along";
    list->endDateEdit()->setDate(QDate(2026, 4, 12));
    QTest::keyClick(list->endDateEdit(), Qt::Key_Return);
    ASSERT_EQ(added.count(), 1);
    const DateRange april{{2026, 4, 10}, {2026, 4, 12}};
    EXPECT_EQ(added.last().at(0).value<DateRange>(), april);
    EXPECT_EQ(list->ranges(), (QList<DateRange>{april, may, june}));
}

TEST_F(ExceptionList, SelectedRangesGoInOneRemovalAndReadOnlyListsRefuseBoth)
{
    const DateRange a{{2026, 1, 1}, {2026, 1, 1}}, b{{2026, 2, 1}, {2026, 2, 2}}, c{{2026, 3, 1}, {2026, 3, 9}};
    list->setRanges({a, b, c});
    QSignalSpy removed(list, &ExceptionDateRangeListEdit::rangesRemoved);
    EXPECT_FALSE(list->removeAction()->isEnabled());
    select({0});
    EXPECT_TRUE(list->removeAction()->isEnabled());
    select({0, 2});
    list->listView()->setFocus();
    QTest::keyClick(list->listView(), Qt::Key_Delete);
    if (removed.isEmpty())
        list->removeAction()->trigger();
    ASSERT_EQ(removed.count(), 1);
    const auto gone = removed.last().at(0).value<QList<DateRange>>();
    EXPECT_EQ(gone.size(), 2);
    EXPECT_TRUE(gone.contains(a) && gone.contains(c));
    EXPECT_EQ(list->ranges(), (QList<DateRange>{b}));

    list->setReadOnly(true);
    select({0});
    EXPECT_FALSE(list->removeAction()->isEnabled());
    EXPECT_FALSE(list->addAction()->isEnabled());
    list->setAddToolTip("Cannot add an exception to this series");
    EXPECT_EQ(list->addAction()->toolTip(), "Cannot add an exception to this series");
    list->setReadOnly(false);
    list->resetAddToolTip();
    EXPECT_EQ(list->addAction()->toolTip(), "Add a new exception");
    EXPECT_TRUE(list->removeAction()->isEnabled());

    // Stored ranges with dates that are not dates still list, and read back as stored.
    const DateRange broken{QDate(), QDate(2026, 1, 5)};
    list->setRanges({broken, b});
    EXPECT_EQ(list->ranges().size(), 2);
    EXPECT_TRUE(list->ranges().contains(broken));
}

} // namespace
