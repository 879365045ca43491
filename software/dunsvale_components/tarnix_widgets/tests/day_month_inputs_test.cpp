/*
 * Tests the day and month inputs through their inner Qt widgets, which stand in for the user,
 * while the wrappers' own setters stand in for the program. The day box takes its range from month
 * and leap year. In both inputs a user's change is signalled and a programmatic one is silent.
 */
#include "tarnix_widgets/input/day_in_month_spin_box.h"
#include "tarnix_widgets/input/month_combo_box.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(DayInMonthSpinBox, RangeFollowsMonthAndLeapYear)
{
    DayInMonthSpinBox box;
    EXPECT_EQ(box.month(), Tarnix::NoMonth);
    EXPECT_EQ(box.day(), 1);
    EXPECT_EQ(box.spinBox()->maximum(), 31);
    EXPECT_TRUE(box.spinBox()->wrapping());

    box.setDay(31);
    QSignalSpy spy(&box, &DayInMonthSpinBox::dayChanged);
    // A shorter month pulls the day down, from 31 to 28. A longer range afterwards does not bring
    // it back: in a leap year the maximum is 29, but the day stays 28.
    box.setMonth(Tarnix::February);
    EXPECT_EQ(box.day(), 28);
    EXPECT_EQ(box.spinBox()->maximum(), 28);
    box.setLeapYear(true);
    EXPECT_EQ(box.spinBox()->maximum(), 29);
    EXPECT_EQ(box.day(), 28);
    box.setMonth(Tarnix::April);
    EXPECT_EQ(box.spinBox()->maximum(), 30);
    box.setMonth(Tarnix::NoMonth);
    EXPECT_EQ(box.spinBox()->minimum(), 1);
    EXPECT_EQ(box.spinBox()->maximum(), 31);
}

TEST(DayInMonthSpinBox, SetDayIsSilentAndUserStepsAreForwarded)
{
    DayInMonthSpinBox box;
    box.setMonth(Tarnix::January);
    QSignalSpy spy(&box, &DayInMonthSpinBox::dayChanged);
    box.setDay(15);
    EXPECT_EQ(spy.count(), 0);
    box.spinBox()->stepUp();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 16);
    // The box wraps, so a step up from the last day of January lands on 1.
    box.setDay(31);
    box.spinBox()->stepUp();
    EXPECT_EQ(box.day(), 1);
}

TEST(MonthComboBox, HoldsTheTwelveMonthsAsMetaTypedData)
{
    MonthComboBox combo;
    EXPECT_EQ(QMetaType::type("Tarnix::Month"), qMetaTypeId<Tarnix::Month>());
    ASSERT_EQ(combo.comboBox()->count(), 12);
    EXPECT_EQ(combo.comboBox()->itemText(0), QStringLiteral("January"));
    EXPECT_EQ(combo.comboBox()->itemText(11), QStringLiteral("December"));
    EXPECT_EQ(combo.comboBox()->itemData(5).value<Tarnix::Month>(), Tarnix::June);
    EXPECT_TRUE(combo.comboBox()->itemIcon(0).isNull());
    EXPECT_EQ(combo.month(), Tarnix::January);
}

TEST(MonthComboBox, SetMonthIsSilentAndUserChoicesAreReported)
{
    MonthComboBox combo;
    QSignalSpy spy(&combo, &MonthComboBox::monthSelected);
    combo.setMonth(Tarnix::March);
    EXPECT_EQ(combo.month(), Tarnix::March);
    EXPECT_EQ(spy.count(), 0);
    // Changing the inner box counts as a user's choice. Indices start at 0 for January, so 7 is
    // August.
    combo.comboBox()->setCurrentIndex(7);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<Tarnix::Month>(), Tarnix::August);
    // NoMonth has no entry of its own; it clears the selection.
    combo.setMonth(Tarnix::NoMonth);
    EXPECT_EQ(combo.comboBox()->currentIndex(), -1);
    EXPECT_EQ(combo.month(), Tarnix::NoMonth);
}

TEST(MonthComboBox, LanguageChangeSetsTheNamesAgainWithoutSignals)
{
    MonthComboBox combo;
    // The wrong name shows whether the event really rewrites the texts, without adding entries.
    combo.comboBox()->setItemText(2, QStringLiteral("stale"));
    QSignalSpy spy(&combo, &MonthComboBox::monthSelected);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&combo, &change);
    EXPECT_EQ(combo.comboBox()->itemText(2), QStringLiteral("March"));
    EXPECT_EQ(combo.comboBox()->count(), 12);
    EXPECT_EQ(spy.count(), 0);
}

} // namespace
