#!/usr/bin/python3
"""Writes recurrence_dates.csv: for each rule, the dates after the series start
on which an independent RFC 5545 implementation (python3-dateutil) says the
rule occurs, over ten years. Only rules whose meaning both sides share are
listed: no occurrence counts, which the enumeration applies, not the rule.

Columns: name, recurrence type, parameter, start, end date (or empty),
excluded first, excluded last (or empty), the dates separated by spaces.
"""
import datetime as dt
import os
import sys

from dateutil import rrule

# Recurrence type values of the records.
DAILY, WEEKLY, MONTHLY_BY_DAY, MONTHLY_BY_DATE, YEARLY = 1, 2, 3, 4, 5
# Weekday mask bit 0 is Monday, as dateutil counts.
WEEKDAYS = [rrule.MO, rrule.TU, rrule.WE, rrule.TH, rrule.FR, rrule.SA, rrule.SU]
# Week-of-month bits: first to fourth, then the last.
WEEK_NUMBERS = {0x01: 1, 0x02: 2, 0x04: 3, 0x08: 4, 0x10: -1}

D = dt.date
RULES = [
    ("daily-1", DAILY, 1, D(2024, 1, 1), None, None),
    ("daily-2", DAILY, 2, D(2024, 1, 1), None, None),
    ("daily-7-ends", DAILY, 7, D(2023, 3, 15), D(2027, 6, 30), None),
    ("daily-45", DAILY, 45, D(2020, 2, 29), None, None),
    ("daily-3-excluded", DAILY, 3, D(2024, 1, 1), None, (D(2024, 2, 1), D(2024, 3, 31))),
    ("weekly-weekdays", WEEKLY, 0x1F, D(2024, 1, 1), None, None),
    ("weekly-weekend", WEEKLY, 0x60, D(2024, 1, 3), None, None),
    ("weekly-tue-thu-ends", WEEKLY, 0x0A, D(2025, 5, 5), D(2026, 5, 5), None),
    ("monthly-first-monday", MONTHLY_BY_DAY, 0x0101, D(2024, 1, 1), None, None),
    ("monthly-last-friday", MONTHLY_BY_DAY, 0x1010, D(2024, 1, 26), None, None),
    ("monthly-fourth-last-sunday", MONTHLY_BY_DAY, 0x1840, D(2024, 1, 28), None, None),
    ("monthly-2nd-3rd-mon-wed", MONTHLY_BY_DAY, 0x0605, D(2023, 11, 1), None, None),
    ("monthly-date-1", MONTHLY_BY_DATE, 1, D(2024, 1, 1), None, None),
    ("monthly-date-29", MONTHLY_BY_DATE, 29, D(2024, 1, 29), None, None),
    ("monthly-date-31", MONTHLY_BY_DATE, 31, D(2024, 1, 31), None, None),
    ("monthly-date-15-excluded", MONTHLY_BY_DATE, 15, D(2024, 1, 15), None, (D(2025, 1, 1), D(2025, 12, 31))),
    ("yearly", YEARLY, 0, D(2024, 7, 4), None, None),
    ("yearly-leap-day", YEARLY, 0, D(2024, 2, 29), None, None),
    ("yearly-new-year-ends", YEARLY, 0, D(2021, 1, 1), D(2029, 1, 1), None),
]


def rule_dates(kind, parameter, start, until):
    begin = dt.datetime.combine(start, dt.time())
    end = dt.datetime.combine(until, dt.time())
    if kind == DAILY:
        r = rrule.rrule(rrule.DAILY, interval=parameter, dtstart=begin, until=end)
    elif kind == WEEKLY:
        days = [WEEKDAYS[b] for b in range(7) if parameter >> b & 1]
        r = rrule.rrule(rrule.WEEKLY, byweekday=days, dtstart=begin, until=end)
    elif kind == MONTHLY_BY_DAY:
        days = [WEEKDAYS[b] for b in range(7) if parameter >> b & 1]
        weeks = [n for bit, n in WEEK_NUMBERS.items() if (parameter >> 8) & bit]
        r = rrule.rrule(rrule.MONTHLY, byweekday=[d(n) for d in days for n in weeks], dtstart=begin, until=end)
    elif kind == MONTHLY_BY_DATE:
        r = rrule.rrule(rrule.MONTHLY, bymonthday=parameter, dtstart=begin, until=end)
    elif kind == YEARLY:
        r = rrule.rrule(rrule.YEARLY, bymonth=start.month, bymonthday=start.day, dtstart=begin, until=end)
    else:
        raise ValueError(kind)
    return [t.date() for t in r]


def ten_years_on(start):
    try:
        return start.replace(year=start.year + 10)
    except ValueError:  # 29 February
        return start.replace(year=start.year + 10, day=28)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "recurrence_dates.csv")
    lines = []
    for name, kind, parameter, start, end, excluded in RULES:
        until = ten_years_on(start)
        if end is not None:
            until = min(until, end)
        dates = [d for d in rule_dates(kind, parameter, start, until) if d > start]
        if excluded:
            dates = [d for d in dates if not excluded[0] <= d <= excluded[1]]
        fields = [name, str(kind), str(parameter), start.isoformat(), end.isoformat() if end else "",
                  excluded[0].isoformat() if excluded else "", excluded[1].isoformat() if excluded else "",
                  " ".join(d.isoformat() for d in dates)]
        lines.append(",".join(fields))
    with open(out, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
