/*
 * Checks the recurrence rules against dates worked out by a separate script. readRules turns each
 * CSV line into an event, a last day to check and the expected dates. The test then derives the
 * dates in two ways, day by day through occurrenceOn and in one go through OccurrenceQuery, and
 * both must equal the list.
 */
#include "scheduling/event/occurrence.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Scheduling;

namespace {

// Occurrence dates of independent rules, written by tests/data/make_recurrence_dates.py.
struct RuleDates
{
    std::string name;
    Event event;
    QDate until;
    QList<QDate> dates;
};

class ClockOnly : public AstroEventSource
{
public:
    // The rules all start at a clock time, 19:30, so a null answer is enough here.
    QDateTime astroEvent(AstroType, const QDateTime &) override { return QDateTime(); }
};

QDate iso(const QString &text)
{
    return text.isEmpty() ? QDate() : QDate::fromString(text, Qt::ISODate);
}

std::vector<RuleDates> readRules()
{
    QFile file(QStringLiteral(TIRNEL_TEST_DATA_DIR "/recurrence_dates.csv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<RuleDates> rules;
    while (!file.atEnd()) {
        const QStringList fields = QString::fromLatin1(file.readLine()).trimmed().split(',');
        // The fields are name, type, parameter, start, series end, first and last excluded day,
        // and the dates separated by spaces. Another field count fails the test, but the remaining
        // lines are still read.
        if (fields.size() != 8) {
            ADD_FAILURE() << "bad line with " << fields.size() << " fields";
            continue;
        }
        RuleDates rule;
        rule.name = fields[0].toStdString();
        Event &e = rule.event;
        e.extent.setStartDate(iso(fields[3]));
        e.extent.setStartTime(QTime(19, 30));
        e.extent.setDuration(3600);
        // The number is cast directly, so the type column must follow the numbering of
        // RecurrenceType.
        e.recurrence.type = RecurrenceType(fields[1].toInt());
        e.recurrence.parameter = quint16(fields[2].toUInt());
        // Bounds rules that never end; an earlier series end shortens the span.
        rule.until = e.extent.startDate.addYears(10);
        if (!fields[4].isEmpty()) {
            e.recurrenceEnd.setEndDate(iso(fields[4]));
            rule.until = std::min(rule.until, e.recurrenceEnd.endDate);
        }
        if (!fields[5].isEmpty())
            e.addExcludedRange({iso(fields[5]), iso(fields[6])});
        for (const QString &date : fields[7].split(' ', Qt::SkipEmptyParts))
            rule.dates << iso(date);
        rules.push_back(rule);
    }
    return rules;
}

} // namespace

TEST(RecurrenceOracle, OccurrencesAgreeWithAnIndependentRuleEngineOverTenYears)
{
    const std::vector<RuleDates> rules = readRules();
    // Without a minimum, an empty file would leave the loop below nothing to check.
    ASSERT_GE(rules.size(), 15u);
    ClockOnly clock;
    for (const RuleDates &rule : rules) {
        const QDate start = rule.event.extent.startDate;
        ASSERT_TRUE(start.isValid()) << rule.name;
        ASSERT_TRUE(rule.event.recurrence.isValid()) << rule.name;
        QList<QDate> byDay;
        // The start day is skipped, so the expected lists must not contain it. The last day is
        // included, which is why the query below is given the day after it as its end.
        for (QDate d = start.addDays(1); d <= rule.until; d = d.addDays(1)) {
            if (!rule.event.occurrenceOn(d).extent.isDefault())
                byDay << d;
        }
        EXPECT_EQ(byDay, rule.dates) << rule.name;
        // The enumeration of the stored event walks the same rule.
        EXPECT_EQ(OccurrenceQuery(rule.event, clock).occurrenceDates(start.addDays(1), rule.until.addDays(1), -1),
                  rule.dates)
            << rule.name;
    }
}
