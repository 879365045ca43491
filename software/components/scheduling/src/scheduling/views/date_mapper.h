#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>

namespace Scheduling {

// Decides which consecutive dates a view shows and where each one goes.
class DateMapper
{
public:
    virtual ~DateMapper() = default;

    virtual QDate firstDate() const = 0;
    virtual QDate lastDate() const = 0;
    virtual QDate nextDate(const QDate &date) const;
    virtual int dayCount() const = 0;
    virtual bool contains(const QDate &date) const = 0;
    virtual bool setDate(const QDate &date) = 0;
    virtual bool isOnPage(const QDate &date) const = 0;
    virtual bool setPage(const QDate &date) = 0;
    // Days from firstDate, unchecked against the range.
    virtual std::optional<int> indexOf(const QDate &date) const;

    // An end at exactly midnight still belongs to the day before.
    bool containsDateTime(const QDateTime &dateTime) const;
};

// Marks the mappers that show an unbroken run of days from their stored date.
class CompleteDateMapper : public DateMapper
{
};

class DayDateMapper : public CompleteDateMapper
{
public:
    QDate firstDate() const override { return m_date; }
    QDate lastDate() const override { return m_date; }
    int dayCount() const override { return 1; }
    bool contains(const QDate &date) const override { return date.isValid() && date == m_date; }
    bool setDate(const QDate &date) override;
    bool isOnPage(const QDate &date) const override { return contains(date); }
    bool setPage(const QDate &date) override { return setDate(date); }

private:
    QDate m_date;
};

class FullWeekDateMapper : public CompleteDateMapper
{
public:
    QDate firstDate() const override { return m_date; }
    QDate lastDate() const override { return m_date.isValid() ? m_date.addDays(6) : QDate(); }
    int dayCount() const override { return 7; }
    bool contains(const QDate &date) const override;
    bool setDate(const QDate &date) override;
    bool isOnPage(const QDate &date) const override { return contains(date); }
    bool setPage(const QDate &date) override { return setDate(date); }

private:
    QDate m_date;
};

// A month padded to whole weeks, or six full weeks.
class WeekAlignedMonthDateMapper : public DateMapper
{
public:
    QDate firstDate() const override { return m_first; }
    QDate lastDate() const override { return m_last; }
    int dayCount() const override;
    bool contains(const QDate &date) const override;
    bool setDate(const QDate &date) override;
    bool isOnPage(const QDate &date) const override;
    bool setPage(const QDate &date) override;

    void setSixWeeks(bool sixWeeks);
    bool sixWeeks() const { return m_sixWeeks; }
    int month() const { return m_month; }
    int year() const { return m_year; }

private:
    void recompute(const QDate &date);

    QDate m_first;
    QDate m_last;
    int m_month = -1;
    int m_year = -1;
    bool m_sixWeeks = false;
};

class NullDateMapper : public DateMapper
{
public:
    QDate firstDate() const override { return QDate(); }
    QDate lastDate() const override { return QDate(); }
    QDate nextDate(const QDate &) const override { return QDate(); }
    int dayCount() const override { return 0; }
    bool contains(const QDate &) const override { return false; }
    bool setDate(const QDate &) override { return false; }
    bool isOnPage(const QDate &) const override { return false; }
    bool setPage(const QDate &) override { return false; }
    std::optional<int> indexOf(const QDate &) const override { return std::nullopt; }
};

// The first day of the date's week under the default locale.
QDate startOfWeek(const QDate &date);
// Day boundaries crossed from start to end; an end at midnight crosses none more.
int daysSpanned(const QDateTime &start, const QDateTime &end);

} // namespace Scheduling
