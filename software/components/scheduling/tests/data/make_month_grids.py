#!/usr/bin/env python3
"""Writes month_grids.csv: the first and last date of every month padded to
whole weeks, for weeks starting on Monday and on Sunday, from Python's own
calendar module."""
import calendar
import csv
import os

rows = []
for first_weekday, qt_day in ((0, 1), (6, 7)):  # Monday, Sunday; Qt numbering
    cal = calendar.Calendar(firstweekday=first_weekday)
    for year in range(2019, 2031):
        for month in range(1, 13):
            weeks = cal.monthdatescalendar(year, month)
            rows.append((qt_day, year, month, weeks[0][0].isoformat(), weeks[-1][-1].isoformat()))

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "month_grids.csv")
with open(out, "w", newline="") as f:
    w = csv.writer(f, lineterminator="\n")
    w.writerow(("first_day_of_week", "year", "month", "first", "last"))
    w.writerows(rows)
